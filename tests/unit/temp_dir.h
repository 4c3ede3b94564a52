// temp_dir.h: a scratch folder that a test works in; removed afterwards.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/bm_unit_XXXXXX";
        path_ = mkdtemp(pattern);
        char* cwd = getcwd(nullptr, 0);
        old_cwd_ = cwd;
        std::free(cwd);
        if (chdir(path_.c_str()) != 0)
            std::perror("chdir");
    }
    ~TempDir() {
        if (chdir(old_cwd_.c_str()) != 0)
            std::perror("chdir");
        std::filesystem::remove_all(path_);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes `text` to the relative path `name`, making its folders.
    void write(const std::string& name, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string old_cwd_;
};
