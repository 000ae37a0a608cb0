#pragma once
// Shared helpers of the import tests: a scratch folder per test binary and the drawings and pictures
// made by real peers (ezdxf, ImageMagick) into it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace sk::imp::test {

inline std::filesystem::path source_dir() {
    const char* s = std::getenv("SKARVELL_SOURCE_DIR");
    return s ? std::filesystem::path(s) : std::filesystem::path(SK_SOURCE_DIR);
}

// A fresh folder below the temporary folder, removed when the process ends.
inline const std::filesystem::path& scratch_dir() {
    static const std::filesystem::path dir = [] {
        std::string tmpl = (std::filesystem::temp_directory_path() / "sk-import-test-XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        if (!made) std::abort();
        std::filesystem::path p(made);
        static struct Cleanup {
            std::filesystem::path p;
            ~Cleanup() {
                std::error_code ec;
                std::filesystem::remove_all(p, ec);
            }
        } cleanup{p};
        return p;
    }();
    return dir;
}

// Debian's python3 carries ezdxf; a python3 earlier on PATH may not.
inline std::string python() {
    return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline int run(const std::string& command) { return std::system(command.c_str()); }

// The ezdxf drawings, written once per test binary.
inline const std::filesystem::path& dxf_fixtures() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path out = scratch_dir() / "dxf";
        std::string cmd = python() + " '" +
                          (source_dir() / "modules/io-import/tests/make_dxf_fixtures.py").string() + "' '" +
                          out.string() + "'";
        if (run(cmd) != 0) ADD_FAILURE() << "could not make the DXF fixtures: " << cmd;
        return out;
    }();
    return dir;
}

inline void write_file(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream f(p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace sk::imp::test
