#include "calc/number_separators.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "calc/breaking_load.h"
#include "calc/errors.h"

namespace {

// Runs ReadNumberSeparators under a given environment, then puts the
// environment and the separators back.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
      const char* value = std::getenv(name);
      // The value is copied before unsetenv, which may invalidate getenv's pointer; the flag tells
      // a variable set to empty from one that was unset.
      saved_.push_back({name, value != nullptr, value ? value : ""});
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const Saved& s : saved_) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
    // Must follow the restoring loop, or the globals would keep this test's locale for later
    // tests.
    ReadNumberSeparators();
  }
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

struct LocaleCase {
  const char* variable;
  const char* locale;
  char decimal;
  char thousands;
};

std::ostream& operator<<(std::ostream& os, const LocaleCase& c) {
  return os << c.variable << "=" << c.locale;
}

// The base is already a Test, so the parameter comes from WithParamInterface; TestWithParam would
// bring in a second Test base.
class Separators : public LocaleEnvironment,
                   public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(Separators, ComeFromTheEnvironmentsNumericLocale) {
  const LocaleCase& c = GetParam();
  setenv(c.variable, c.locale, 1);
  // Separators no locale gives: each row shows what the reading set, not
  // what an earlier one left (a locale that is not installed, too).
  DecimalSeparator = '#';
  ThousandSeparator = '#';
  ReadNumberSeparators();
  EXPECT_EQ(DecimalSeparator, c.decimal);
  EXPECT_EQ(ThousandSeparator, c.thousands);
}

// The test command generates these locales. ps_AF writes both separators
// as two-byte characters and fr_FR its thousands separator as a three-byte
// one: a separator that is not one byte falls back to the default. The C
// locale has an empty thousands separator. A locale that is not installed
// gives the defaults.
INSTANTIATE_TEST_SUITE_P(
    Locales, Separators,
    ::testing::Values(LocaleCase{"LC_ALL", "pt_BR.UTF-8", ',', '.'},
                      LocaleCase{"LC_NUMERIC", "pt_BR.UTF-8", ',', '.'},
                      LocaleCase{"LANG", "pt_BR.UTF-8", ',', '.'},
                      LocaleCase{"LC_ALL", "en_US.UTF-8", '.', ','},
                      LocaleCase{"LC_ALL", "fr_FR.UTF-8", ',', ','},
                      LocaleCase{"LC_ALL", "ps_AF.UTF-8", '.', ','},
                      LocaleCase{"LC_ALL", "C", '.', ','},
                      LocaleCase{"LC_ALL", "xx_NOWHERE.UTF-8", '.', ','},
                      LocaleCase{"LANG", "xx_NOWHERE.UTF-8", '.', ','}));

TEST_F(LocaleEnvironment, LcAllWinsOverLcNumericAndLang) {
  setenv("LANG", "en_US.UTF-8", 1);
  setenv("LC_NUMERIC", "en_US.UTF-8", 1);
  setenv("LC_ALL", "pt_BR.UTF-8", 1);
  ReadNumberSeparators();
  // The other two variables name en_US, which gives '.', so a comma can only come from LC_ALL.
  EXPECT_EQ(DecimalSeparator, ',');
}

TEST_F(LocaleEnvironment, ANewSettingAppliesFromTheNextCalculation) {
  setenv("LC_ALL", "pt_BR.UTF-8", 1);
  ReadNumberSeparators();
  EXPECT_EQ(CalculateBreakingLoad("63,00", "1,90", "1,90", "975,00"),
            "70,77 kgf");
  setenv("LC_ALL", "en_US.UTF-8", 1);
  // Held until read again.
  EXPECT_EQ(CalculateBreakingLoad("63,00", "1,90", "1,90", "975,00"),
            "70,77 kgf");
  ReadNumberSeparators();
  EXPECT_EQ(CalculateBreakingLoad("63.00", "1.90", "1.90", "975.00"),
            "70.77 kgf");
  EXPECT_THROW(CalculateBreakingLoad("63,00", "1,90", "1,90", "975,00"),
               EConvertError);
}

TEST_F(LocaleEnvironment, TheProcessLocaleIsLeftAlone) {
  // Passing nullptr only queries the locale; the string keeps a copy because later setlocale calls
  // may overwrite the returned buffer.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  setenv("LC_ALL", "pt_BR.UTF-8", 1);
  ReadNumberSeparators();
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
}

}  // namespace
