// The simulator's CSV data-model reader on any text: it either gives a model
// or an error naming a line, never both and never neither.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/ModelCsv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto model = halyard::ParseModelCsv(text, &error);
    if (model.has_value() == !error.empty()) __builtin_trap();
    return 0;
}
