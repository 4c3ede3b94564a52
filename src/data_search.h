// data_search.h: turning a relative file name into the path that is opened.
#pragma once
#include <string>

namespace data_search {
// Set by the configuration when Wii.Data is true: wiidata before data.
void set_wiidata_first(bool first);
bool file_exists(const char* path);
// The first existing of base/, [wiidata/,] data/, [wiidata/] + name, else the
// name itself. The result stays valid until the next call.
const char* data_search(const char* name);
// base, [wiidata,] data, each with "bmp" then "pbm"; empty when none exists.
bool image_search(const char* name, bool high_detail, std::string* path);
}  // namespace data_search
