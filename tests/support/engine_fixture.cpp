/*
 * Support for the engine tests: describes the Recorder component's fields to the type system and
 * gives a test its own temporary folder, which is deleted together with its TempDir object.
 */
#include "support/engine_fixture.h"

#include <unistd.h>

#include <atomic>
#include <chrono>

#include "platform/core/field_codec.h"

namespace mw::test {

std::vector<std::string>* Recorder::defaultJournal = nullptr;

void Recorder::Describe(TypeBuilder<Recorder>& t) {
    t.Field("label", &Recorder::label);
    t.Field("value", &Recorder::value).Tag(DebugPanel{"Test", "Value"}).Range(0, 10);
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // Process id and clock keep parallel test processes apart, the counter keeps folders within
    // one process apart.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    _path = std::filesystem::temp_directory_path() /
            ("mw_test_" + std::to_string(::getpid()) + "_" + std::to_string(stamp) + "_" +
             std::to_string(counter++));
    std::filesystem::create_directories(_path);
}

TempDir::~TempDir() {
    // Errors go into ec, because an exception must not leave a destructor.
    std::error_code ec;
    std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(_path, ec);
}

void TempDir::Write(const std::string& relative, const std::string& text) const {
    const auto file = _path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace mw::test
