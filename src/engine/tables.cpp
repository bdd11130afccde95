/*
 * Fills the pitch, gain and sine tables; sharedTables builds one set on first use.
 */
#include "engine/tables.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace ww {

void buildTables(EngineTables& t) {
    const double r = 1.0 / 32767.0;
    for (int i = 0; i < EngineTables::kPitchSize; ++i) {
        const double x = static_cast<double>(i) * r;
        t.gain[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::pow(32767.0, x));
        // i = 0 gives 0; i = 32767 gives (32768 - 1) * 8192 = 268427264.
        t.pitch[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>((std::pow(32768.0, x) - 1.0) * 8192.0);
    }
    for (int v = -32768; v <= 32767; ++v) {
        const double angle = static_cast<double>(v) * std::numbers::pi / 32768.0;
        // v = -16384 gives angle -π/2, so -32767.
        t.sine[static_cast<std::size_t>(v + 32768)] = static_cast<std::int16_t>(32767.0 * std::sin(angle));
    }
}

const EngineTables& sharedTables() {
    // The function-local static is initialised once, thread-safely.
    static const std::unique_ptr<const EngineTables> tables = [] {
        auto built = std::make_unique<EngineTables>();
        buildTables(*built);
        return built;
    }();
    return *tables;
}

}  // namespace ww
