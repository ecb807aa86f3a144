/*
 * Checks the platform's date, time and number conversions both ways. Dates are written
 * day/month/year with a time part only when it is not zero, and numbers use a decimal comma. When
 * text does not parse, the conversions return the fallback value.
 */
#include "platform/DataHora.h"

#include <gtest/gtest.h>

TEST(DataHora, TextosNosFormatosDoProcesso) {
    const TDateTime data = EncodeDate(2016, 3, 25);
    const TDateTime hora = EncodeTime(14, 5, 9);
    EXPECT_EQ(DateToStr(data), "25/03/2016");
    EXPECT_EQ(DateTimeToStr(data), "25/03/2016"); // time of day 0: date alone
    EXPECT_EQ(DateTimeToStr(data + hora), "25/03/2016 14:05:09");
    // A value under one day has date part zero, so the date of day zero is printed before the
    // time.
    EXPECT_EQ(DateTimeToStr(hora), "30/12/1899 14:05:09"); // a time without date
    EXPECT_EQ(DateTimeToStr(0), "30/12/1899");
    EXPECT_EQ(FloatToStr(1234.5), "1234,5");
    EXPECT_EQ(FloatToStr(12.0), "12");
}

TEST(DataHora, LeituraDeTextos) {
    EXPECT_DOUBLE_EQ(StrToDateTimeDef("25/03/2016", -1), EncodeDate(2016, 3, 25));
    EXPECT_NEAR(StrToDateTimeDef("25/03/2016 14:05:09", -1), EncodeDate(2016, 3, 25) + EncodeTime(14, 5, 9),
                1e-9);
    EXPECT_NEAR(StrToDateTimeDef("14:05:09", -1), EncodeTime(14, 5, 9), 1e-9);
    // Empty text is not day zero but a failed parse, so it yields the fallback.
    EXPECT_DOUBLE_EQ(StrToDateTimeDef("", 0), 0);
    EXPECT_DOUBLE_EQ(StrToDateTimeDef("ontem", 0), 0);
    EXPECT_DOUBLE_EQ(StrToFloatDef("12,5", 0), 12.5);
    EXPECT_DOUBLE_EQ(StrToFloatDef("x", 3), 3);
    EXPECT_EQ(ParaQTime(EncodeTime(23, 59, 59, 999)), QTime(23, 59, 59, 999));
}
