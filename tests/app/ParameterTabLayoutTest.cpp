/*
 * Checks that kValueBoxPlaces pairs one caption with each value box, in the order
 * InitialBootSectorTexts gives the boxes, then spot-checks two captions, one of them split over
 * two lines.
 */
#include "ParameterTabLayout.h"

#include <gtest/gtest.h>

#include <string_view>

#include "BootSector.h"

TEST(ParameterTabLayoutTest, OneCaptionPerValueBoxInTheEnginesTabOrder) {
  const auto values = InitialBootSectorTexts();
  ASSERT_EQ(values.size(), kValueBoxPlaces.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i].controlName, std::string_view(kValueBoxPlaces[i].boxName)) << i;
  }
  EXPECT_EQ(std::string_view(kValueBoxPlaces[3].caption), "Número de FATs:");
  // Caption 16 is broken mid-word, and its rest is in secondLine.
  EXPECT_EQ(std::string_view(kValueBoxPlaces[16].caption), "Informação do número de seto-");
  EXPECT_EQ(std::string_view(kValueBoxPlaces[16].secondLine), "res do sistema de arquivos:");
}
