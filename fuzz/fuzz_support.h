#pragma once
// Shared by the fuzz targets: a private scratch folder per process, and the input as text.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace mw::fuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Removed and made again for every input, so one input's files never meet the next one's.
inline std::filesystem::path FreshFolder(const char* name) {
    static const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("mw_fuzz_" + std::to_string(::getpid()));
    const std::filesystem::path folder = root / name;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    return folder;
}

inline void WriteFile(const std::filesystem::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Error lines are the expected answer to most inputs; printing them would only slow the run.
inline void QuietLog() { Log::SetConsoleEnabled(false); }

// A broken promise of the code under test: libFuzzer reports the input that led here.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace mw::fuzz
