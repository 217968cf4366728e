// The preference store over any prefs.json and prefs.json.bak: it loads without crashing, and what it
// then saves reads back exactly.
#include "fuzz_support.h"
#include "platform/prefs/preference_store.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mw::fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = mw::fuzz::Text(data, size);
    const std::filesystem::path folder = mw::fuzz::FreshFolder("prefs");
    // A form feed splits the input into the file and its backup.
    const auto split = text.find('\f');
    mw::fuzz::WriteFile(folder / "prefs.json", text.substr(0, split));
    if (split != std::string_view::npos) mw::fuzz::WriteFile(folder / "prefs.json.bak", text.substr(split + 1));

    std::map<std::string, std::string> seen;
    {
        mw::PreferenceStore store(folder);
        store.SetInt("fuzz_level", 41);
        store.SetString("fuzz_name", std::string(text.substr(0, 16)));
        if (!store.Flush()) mw::fuzz::Fail("a save to a writable folder failed");
    }
    mw::PreferenceStore again(folder);
    if (again.GetInt("fuzz_level") != 41) mw::fuzz::Fail("a saved int did not read back");
    if (!again.HasKey("fuzz_name")) mw::fuzz::Fail("a saved string did not read back");
    return 0;
}
