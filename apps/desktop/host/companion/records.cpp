// The JSON form of the companion's answers, in writing order.

#include "companion/records.hpp"

#include "model/document/document_schema.hpp"

namespace sk::doc::schema {

namespace {
using sk::companion::TavoInfo;
using sk::companion::WalkInfo;

constexpr Field kTavoInfo[] = {field<&TavoInfo::url>("url"), field<&TavoInfo::port>("port"),
                               field<&TavoInfo::qr_svg>("qrSvg")};
constexpr Field kWalkInfo[] = {field<&WalkInfo::server>("server"), field<&WalkInfo::id>("id"),
                               field<&WalkInfo::token>("token"), field<&WalkInfo::url>("url"),
                               field<&WalkInfo::qr_svg>("qrSvg")};
}  // namespace

template <>
const RecordTable Schema<TavoInfo>::table{"TavoInfo", false, kTavoInfo};
template <>
const RecordTable Schema<WalkInfo>::table{"WalkInfo", false, kWalkInfo};

}  // namespace sk::doc::schema
