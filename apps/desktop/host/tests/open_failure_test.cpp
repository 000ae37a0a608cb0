#include <gtest/gtest.h>

#include "platform/desktop.hpp"

namespace sk::platform {
namespace {

// The printed PDF is opened with the system's default program; the user reads in German why that
// failed, with the system's English words behind it for whoever helps.
TEST(OpenFailure, GermanReasonWithTheSystemsWordsBehind) {
    struct Case {
        OpenFailure kind;
        const char* system;
        const char* text;
    } cases[] = {
        {OpenFailure::NoProgram, "No application is registered as handling this file",
         "auf diesem Rechner ist kein Programm für diesen Dateityp eingerichtet (No application is "
         "registered as "
         "handling this file)"},
        {OpenFailure::NotFound,
         "Error when getting information for file “/tmp/x.pdf”: No such file or directory\n",
         "die Datei ist nicht mehr vorhanden (Error when getting information for file “/tmp/x.pdf”: No such "
         "file "
         "or directory)"},
        {OpenFailure::Denied, "Permission denied", "Zugriff verweigert (Permission denied)"},
        {OpenFailure::ProgramFailed, "Failed to execute child process “evince” (No such file or directory)",
         "das zuständige Programm ließ sich nicht starten (Failed to execute child process “evince” (No such "
         "file or directory))"},
        {OpenFailure::Other, "", "das System konnte die Datei nicht öffnen"},
    };
    for (const Case& c : cases) EXPECT_EQ(open_failure_text(c.kind, c.system), c.text);
}

}  // namespace
}  // namespace sk::platform
