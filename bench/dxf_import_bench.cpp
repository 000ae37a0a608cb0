// Importing a DXF drawing of 100,000 objects (lines, arcs, circles, polylines with bulges, texts)
// written by ezdxf, against ezdxf's own reading of the same file in the same run. Prints the best of
// a few rounds and the ratio. Ours reads, converts (curves into 5° steps, mirroring, shifting) and
// writes the command's JSON reply; ezdxf only reads the file into its document.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "io-import/dxf_import.hpp"
#include "model/document/record_json.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMake = R"(
import sys, random, ezdxf
random.seed(42)
doc = ezdxf.new("R2013")
doc.header["$INSUNITS"] = 4
msp = doc.modelspace()
r = lambda: random.uniform(0, 50000)
for i in range(100000):
    k = i % 5
    layer = "L%d" % (i % 12)
    if k == 0: msp.add_line((r(), r()), (r(), r()), dxfattribs={"layer": layer})
    elif k == 1: msp.add_arc((r(), r()), 500, 10, 200, dxfattribs={"layer": layer})
    elif k == 2: msp.add_circle((r(), r()), 300, dxfattribs={"layer": layer})
    elif k == 3: msp.add_lwpolyline([(r(), r(), 0, 0, 0.3), (r(), r(), 0, 0, 0), (r(), r(), 0, 0, -0.5)], format="xyseb", dxfattribs={"layer": layer})
    else: msp.add_text("Raum %d" % i, dxfattribs={"layer": layer, "height": 350, "insert": (r(), r())})
doc.saveas(sys.argv[1])
)";

constexpr const char* kPeer = R"(
import sys, time, ezdxf
best = None
for _ in range(3):
    t = time.perf_counter()
    ezdxf.readfile(sys.argv[1])
    d = time.perf_counter() - t
    best = d if best is None or d < best else best
print(best)
)";

std::string python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

double run_script(const char* script, const fs::path& dxf, bool read_output) {
    fs::path py = fs::temp_directory_path() / "sk-bench-dxf.py";
    std::ofstream(py) << script;
    std::string cmd = python() + " '" + py.string() + "' '" + dxf.string() + "'";
    if (!read_output) return std::system(cmd.c_str());
    FILE* p = ::popen(cmd.c_str(), "r");
    double v = -1;
    if (p) {
        if (std::fscanf(p, "%lf", &v) != 1) v = -1;
        ::pclose(p);
    }
    return v;
}

}  // namespace

int main() {
    fs::path dxf = fs::temp_directory_path() / "sk-bench-100k.dxf";
    if (run_script(kMake, dxf, false) != 0) {
        std::fprintf(stderr, "ezdxf could not write the drawing\n");
        return 1;
    }
    double ours = 1e9;
    std::size_t reply_size = 0;
    for (int round = 0; round < 3; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        auto r = sk::imp::import_dxf_file(dxf, 1.0);
        if (!r) {
            std::fprintf(stderr, "%s\n", r.error().display().c_str());
            return 1;
        }
        auto json = sk::doc::reply_json(*r);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        reply_size = json ? json->size() : 0;
        ours = std::min(ours, s);
    }
    double peer = run_script(kPeer, dxf, true);
    std::printf(
        "dxf import of %.1f MB (100000 objects, reply %.1f MB): ours %.3f s, ezdxf readfile %.3f s, "
        "ratio ours/ezdxf %.3f\n",
        fs::file_size(dxf) / 1e6, reply_size / 1e6, ours, peer, peer > 0 ? ours / peer : 0.0);
    fs::remove(dxf);
    return 0;
}
