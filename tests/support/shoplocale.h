// The shops' own locale, tr_TR.UTF-8 with glibc's Turkish rules, as the tests of
// the window and the end-to-end ones meet it.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <strings.h>

namespace hizlikdv::testing {

inline constexpr const char* shoplocale = "tr_TR.UTF-8";

// The test program runs under the shop's locale taken from its environment (the
// categories other than LC_CTYPE and LC_NUMERIC name it), that locale is the real Turkish one
// (its 'i' turns into the dotted capital, where a tr_TR built from C's rules
// would give 'I'), and the process's C library has C's rules for letters and
// numbers, as the program leaves it for the ODBC driver manager and drivers.
inline void expectshoplocale() {
    for (int category : {LC_MESSAGES, LC_TIME, LC_COLLATE, LC_MONETARY}) {
        const char* name = std::setlocale(category, nullptr);
        EXPECT_STREQ(name, shoplocale) << "category " << category
                                       << ": run under LC_ALL=tr_TR.UTF-8, made by scripts/install-deps";
    }
    locale_t turkish = newlocale(LC_CTYPE_MASK, shoplocale, static_cast<locale_t>(0));
    ASSERT_NE(turkish, static_cast<locale_t>(0)) << "no locale tr_TR.UTF-8: scripts/install-deps makes it";
    EXPECT_EQ(towupper_l(L'i', turkish), static_cast<wint_t>(0x130)) << "tr_TR.UTF-8 lacks the Turkish case rules";
    EXPECT_NE(strcasecmp_l("DRIVER", "Driver", turkish), 0);
    freelocale(turkish);
    EXPECT_EQ(strcasecmp("DRIVER", "Driver"), 0) << "the process compares letters by the locale's Turkish rules";
    EXPECT_STREQ(std::localeconv()->decimal_point, ".") << "the process writes numbers by the locale's rules";
}

}  // namespace hizlikdv::testing
