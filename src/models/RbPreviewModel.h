#pragma once

#include <optional>
#include <string>

/// The rules of the print preview's zoom and page fields.
class TRbPreviewModel
{
public:
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 200;
    static constexpr int kZoomStep = 10;
    static constexpr const char* kZoomRange = "Zoom percentage must be between 10 and 200.";

    /// Ten more, at most 200.
    [[nodiscard]] static int ZoomIn(int zoom);
    /// Ten less, at least 10.
    [[nodiscard]] static int ZoomOut(int zoom);
    /// The percentage typed in the zoom field ("50 %", "50"): its whole number, 100 when the
    /// text holds none.
    [[nodiscard]] static int ParseZoom(const std::string& text);
    [[nodiscard]] static bool ZoomInRange(int zoom) { return zoom >= kMinZoom && zoom <= kMaxZoom; }
    /// The page typed in the page field, or nothing when it is not a whole number.
    [[nodiscard]] static std::optional<long long> ParsePage(const std::string& text);
    /// The page (1-based) to show for a typed number: brought into 1..pageCount.
    [[nodiscard]] static long long ClampPage(long long page, long long pageCount);
};
