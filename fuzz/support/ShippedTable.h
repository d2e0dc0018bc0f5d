#pragma once
// The supported touch-driver table, loaded as the host loads it, once for the run. Its
// checkQuirks rewrites a row's report size in the shared rows, so every input starts again
// from the rows as the library shipped them (restore()).

#include <string.h>

#include <memory>
#include <vector>

#include "fuzz/support/Harness.h"
#include "host/usb/DriverTableLibrary.h"
#include "registry/ZorlanSupportedTouchDrivers.h"
#include "util/Logger.h"

namespace fuzzsupport {

class ShippedTable {
public:
    // For LLVMFuzzerInitialize: every Logger category enabled, the library loaded.
    static ShippedTable& load()
    {
        static ShippedTable* table = new ShippedTable;  // lives as long as the run
        return *table;
    }

    // A table object of the library's; a library that gives none ends the run.
    std::unique_ptr<ZorlanSupportedTouchDrivers> create() const
    {
        std::unique_ptr<ZorlanSupportedTouchDrivers> table(m_library.create());
        if (!table)
            fail("the library gave no table");
        return table;
    }

    void restore() { memcpy(m_rows, m_shipped.data(), m_shipped.size() * sizeof m_shipped[0]); }

private:
    ShippedTable() : m_library(TP_BINARY_DIR "/lib/libsupported-touch-drivers.so")
    {
        Logger::Instance()->setMask(oidAll);
        if (!m_library.ok())
            fail(m_library.error().c_str());
        m_rows = const_cast<SupportedTouchDevice*>(m_library.rows());
        if (!m_rows)
            fail("the table library exports no rows");
        m_shipped.assign(m_rows, m_rows + ZorlanSupportedTouchDrivers::NUM_DEVICES);
    }

    DriverTableLibrary m_library;
    SupportedTouchDevice* m_rows = nullptr;
    std::vector<SupportedTouchDevice> m_shipped;
};

}  // namespace fuzzsupport
