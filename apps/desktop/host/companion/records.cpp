// The JSON form of the walk's address, in writing order.

#include "companion/records.hpp"

#include "model/document/document_schema.hpp"

namespace sk::doc::schema {

namespace {
using sk::companion::WalkInfo;

constexpr Field kWalkInfo[] = {field<&WalkInfo::server>("server"), field<&WalkInfo::id>("id"),
                               field<&WalkInfo::token>("token"), field<&WalkInfo::url>("url"),
                               field<&WalkInfo::qr_svg>("qrSvg")};
}  // namespace

template <>
const RecordTable Schema<WalkInfo>::table{"WalkInfo", false, kWalkInfo};

}  // namespace sk::doc::schema
