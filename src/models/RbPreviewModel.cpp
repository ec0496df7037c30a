/*
 * Rules of the print preview's zoom and page fields: zoom moves in steps between fixed limits,
 * typed text is reduced to its digits, and a page number is kept within the document.
 */
#include "models/RbPreviewModel.h"

#include <algorithm>
#include <cctype>

int TRbPreviewModel::ZoomIn(int zoom)
{
    // Steps up only while the result stays below the maximum, so 185 gives 195 and anything from
    // 190 up gives kMaxZoom.
    return zoom <= kMaxZoom - kZoomStep - 1 ? zoom + kZoomStep : kMaxZoom;
}

int TRbPreviewModel::ZoomOut(int zoom)
{
    // Steps down only while the result stays above the minimum, so 25 gives 15 and anything from
    // 20 down gives kMinZoom.
    return zoom >= kMinZoom + kZoomStep + 1 ? zoom - kZoomStep : kMinZoom;
}

namespace {

/// The digits of a field, the fixed " %" and blanks of the mask left out; nothing when
/// anything else is in it.
std::optional<long long> WholeNumber(const std::string& text)
{
    std::string digits;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c != ' ' && c != '%')
            return std::nullopt;
    }
    // Text with no digits or with more than nine is rejected, so std::stoll never overflows.
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    return std::stoll(digits);
}

} // namespace

int TRbPreviewModel::ParseZoom(const std::string& text)
{
    const auto value = WholeNumber(text);
    return value ? int(*value) : 100;
}

std::optional<long long> TRbPreviewModel::ParsePage(const std::string& text)
{
    if (text.find('%') != std::string::npos)
        return std::nullopt;
    return WholeNumber(text);
}

long long TRbPreviewModel::ClampPage(long long page, long long pageCount)
{
    // A page count of zero still allows page 1, so the result is always at least 1.
    return std::clamp(page, 1LL, std::max(1LL, pageCount));
}
