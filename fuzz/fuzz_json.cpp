// The JSON reader: whatever it accepts can be copied, compared, dumped and read back.
#include "fuzz_support.h"
#include "platform/core/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    const auto doc = mw::ParseJson(mw::fuzz::Text(data, size), &why);
    if (!doc) {
        if (why.empty()) mw::fuzz::Fail("a refusal without a reason");
        return 0;
    }
    const nlohmann::json copy = *doc;
    if (copy != *doc) mw::fuzz::Fail("a copy differs");
    const auto again = mw::ParseJson(doc->dump());
    if (!again) mw::fuzz::Fail("its own dump does not read back");
    if (*again != *doc) mw::fuzz::Fail("the dump reads back as another value");
    return 0;
}
