#pragma once

// Why the tests that need a page that cannot be read are skipped under Wine.

namespace ravelhatch::testing {

inline const char* const wine_reads_protected_pages =
    "under Wine ReadProcessMemory reads PAGE_NOACCESS, guard and reserved pages without failing, "
    "so a page that cannot be read cannot be made; this holds natively and on Windows";

}  // namespace ravelhatch::testing
