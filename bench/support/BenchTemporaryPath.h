#pragma once
// Paths under the temporary folder ($TMPDIR when set, /tmp otherwise), so
// that a run given a folder of its own (scripts/bench-all gives each program
// one) finds whatever a benchmark leaves behind there.
#include <filesystem>
#include <string>
#include <system_error>

inline std::string BenchTemporaryPath(const char* name)
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return ((error ? std::filesystem::path("/tmp") : folder) / name).string();
}
