/*
 * Keeps the dialogs' edit values in range and converts money between numbers and text. Rates are
 * clamped to 0 ... 100, with NaN mapped to 0, and counts to 1 ... 100. Money is formatted with
 * negatives in parentheses. Parsing first strips spaces and reads a sign. It then rebuilds the
 * text as plain digits with at most one '.' for strtold, using the separators of the format
 * settings.
 */
#include "models/EditFieldModel.h"

#include "engine/Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

long double ClampEditRate(long double percent)
{
    // NaN would pass through std::clamp unchanged because every comparison with it is false, so it
    // is sent to the lower bound first.
    if (std::isnan(percent))
        return kMinEditRate;
    return std::clamp(percent, kMinEditRate, kMaxEditRate);
}

int ClampEditCount(int count)
{
    return std::clamp(count, kMinEditCount, kMaxEditCount);
}

std::string MoneyFieldText(long double units)
{
    // The sign is tested on the converted money, so the parentheses follow the value the table
    // would hold rather than the raw units.
    const TMoney money = MoneyFromUnits(units);
    if (money >= TMoney())
        return MoneyText(money);
    // A negative amount is shown as the text of its magnitude inside parentheses.
    std::string text(1, '(');
    text += MoneyText(-money);
    text += ')';
    return text;
}

bool ParseMoneyField(const std::string& text, long double& units)
{
    const TFormatSettings& format = FormatSettings();
    std::string t;
    // Every space is removed wherever it stands, so "1 234" reads as 1234.
    for (char c : text)
        if (c != ' ')
            t += c;
    bool negative = false;
    // Parentheses are tested before a leading minus, and only one of the two marks is taken.
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        negative = true;
        t = t.substr(1, t.size() - 2);
    } else if (!t.empty() && t.front() == '-') {
        negative = true;
        t.erase(0, 1);
    }
    // An empty remainder succeeds as 0, so "", "-" and "()" all read as zero.
    if (t.empty()) {
        units = 0;
        return true;
    }
    std::string plain;
    std::size_t i = 0;
    bool decimals = false;
    // With "," for thousands and "." for decimals, "1,234.5" becomes "1234.5". The decimal
    // separator is tested first. A second one fails, and thousand separators are skipped only
    // before the decimals; any other character fails.
    while (i < t.size()) {
        if (!format.DecimalSeparator.empty() &&
            t.compare(i, format.DecimalSeparator.size(), format.DecimalSeparator) == 0) {
            if (decimals)
                return false;
            decimals = true;
            plain += '.';
            i += format.DecimalSeparator.size();
        } else if (!decimals && !format.ThousandSeparator.empty() &&
                   t.compare(i, format.ThousandSeparator.size(), format.ThousandSeparator) == 0) {
            i += format.ThousandSeparator.size();
        } else if (t[i] >= '0' && t[i] <= '9') {
            plain += t[i++];
        } else {
            return false;
        }
    }
    // Text holding only separators leaves nothing, or only ".", to read, so it fails.
    if (plain.empty() || plain == ".")
        return false;
    // Enough digits for any amount a table holds; more would overflow the ten-thousandths.
    if (plain.find('.') == std::string::npos ? plain.size() > 14 : plain.find('.') > 14)
        return false;
    // By this point plain holds only digits and at most one '.', so strtold reads it whole.
    units = std::strtold(plain.c_str(), nullptr);
    if (negative)
        units = -units;
    return true;
}
