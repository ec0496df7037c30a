#pragma once

#include "engine/QelTypes.h"

/// Rules shared by the fields of the editing dialogs: money fields hold currency units and give
/// the table ten-thousandths (MoneyFromUnits, MoneyToUnits); rate fields hold a nominal annual rate
/// in percent from 0 to 100; count fields hold whole numbers from 1 to 100.

inline constexpr long double kMinEditRate = 0;
inline constexpr long double kMaxEditRate = 100;
inline constexpr int kMinEditCount = 1;
inline constexpr int kMaxEditCount = 100;

/// A rate brought to the nearer bound of 0 ... 100 percent.
[[nodiscard]] long double ClampEditRate(long double percent);
/// A count brought to the nearer bound of 1 ... 100.
[[nodiscard]] int ClampEditCount(int count);
/// A money field's text: thousands separators, two decimals, negatives in parentheses
/// (",0.00;(,0.00)"), with the separators of the format settings.
[[nodiscard]] std::string MoneyFieldText(long double units);
/// Reads what a user typed into a money field: separators of the format settings, a leading
/// minus or surrounding parentheses for negatives. False when it is not a number; an empty text
/// reads as 0.
[[nodiscard]] bool ParseMoneyField(const std::string& text, long double& units);
