#include "data_search.h"

#include <cstdio>

namespace data_search {
namespace {
bool wiidata_first = false;
std::string result;  // reused by every data_search call

const char* const kImageExtensions[] = {"bmp", "pbm"};
}  // namespace

void set_wiidata_first(bool first) { wiidata_first = first; }

bool file_exists(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

const char* data_search(const char* name) {
    const char* folders[3] = {"base", wiidata_first ? "wiidata" : "data", wiidata_first ? "data" : "wiidata"};
    for (const char* folder : folders) {
        result.assign(folder).append("/").append(name);
        if (file_exists(result.c_str()))
            return result.c_str();
    }
    result.assign(name);
    return result.c_str();
}

bool image_search(const char* name, bool high_detail, std::string* path) {
    const char* folders[3] = {"base", "wiidata", "data"};
    for (const char* folder : folders) {
        if (!high_detail && folder == folders[1])
            continue;
        for (const char* ext : kImageExtensions) {
            std::string candidate = std::string(folder) + "/" + name + "." + ext;
            if (file_exists(candidate.c_str())) {
                *path = candidate;
                return true;
            }
        }
    }
    return false;
}
}  // namespace data_search
