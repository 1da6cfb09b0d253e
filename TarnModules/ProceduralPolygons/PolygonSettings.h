#pragma once
// How a procedural polygon looks: body, stroke (with its texture tiling), shadow and the
// density of its rounded corners. Plain values, copied and compared; the mesh cache keys on
// them, so each record has an equality and a hash, and `normalizedForKey` makes hidden parts
// compare equal whatever their stored values.

#include "Engine/Core/Math.h"

#include <cstdint>

namespace TarnModules::ProceduralPolygons
{

using Engine::Color;
using Engine::Vector2;

// Sum of squared component differences below 1e-10.
[[nodiscard]] bool ApproximatelyEqual(const Color& a, const Color& b) noexcept;
[[nodiscard]] bool ApproximatelyEqual(Vector2 a, Vector2 b) noexcept;

// Field hashes the records combine with XOR. Zero of either sign hashes alike, so equal
// floats always hash equal.
[[nodiscard]] uint32_t HashOf(float value) noexcept;
[[nodiscard]] uint32_t HashOf(int32_t value) noexcept;
[[nodiscard]] uint32_t HashOf(bool value) noexcept;
[[nodiscard]] uint32_t HashOf(Vector2 value) noexcept;
[[nodiscard]] uint32_t HashOf(const Color& value) noexcept;

// Where a band lies relative to the line it is measured from.
enum class OutlinePosition : int32_t
{
    Outside = 0,
    Inside = 1,
    Center = 2,
};

// Shift of a band's middle line per unit of its width, positive outward.
[[nodiscard]] float PositionFactor(OutlinePosition position) noexcept;

struct LineWidth
{
    float m_width = 0.0f; // local units, at least 0 once validated
    OutlinePosition m_position = OutlinePosition::Center;

    [[nodiscard]] static LineWidth Custom(float width, OutlinePosition position) noexcept
    {
        return {width, position};
    }
    [[nodiscard]] static LineWidth WithoutLine() noexcept { return {0.0f, OutlinePosition::Center}; }
    [[nodiscard]] static LineWidth DefaultValues() noexcept { return WithoutLine(); }

    friend bool operator==(const LineWidth&, const LineWidth&) = default;
    [[nodiscard]] uint32_t Hash() const noexcept;
};

struct BodySettings
{
    bool m_hasBody = true;
    Color m_color = Color::White(); // multiplied by each corner's colour
    // The body's edge fade without a stroke; the body-to-stroke blend with one.
    LineWidth m_antialiasing{1.0f, OutlinePosition::Outside};

    [[nodiscard]] bool hasBody() const noexcept { return m_hasBody; }
    void SetHasBody(bool value) noexcept { m_hasBody = value; }
    [[nodiscard]] const Color& color() const noexcept { return m_color; }
    void SetColor(const Color& value) noexcept { m_color = value; }
    [[nodiscard]] float antialiasingWidth() const noexcept { return m_antialiasing.m_width; }
    void SetAntialiasingWidth(float value) noexcept { m_antialiasing.m_width = value; }
    [[nodiscard]] OutlinePosition antialiasingPosition() const noexcept { return m_antialiasing.m_position; }
    void SetAntialiasingPosition(OutlinePosition value) noexcept { m_antialiasing.m_position = value; }

    [[nodiscard]] static BodySettings DefaultValues() noexcept { return {}; }
    [[nodiscard]] static BodySettings WithoutBody() noexcept;
    [[nodiscard]] static BodySettings Colored(const Color& color) noexcept;
    [[nodiscard]] static BodySettings Custom(const Color& color, LineWidth antialiasing) noexcept;

    [[nodiscard]] bool Equals(const BodySettings& other) const noexcept;
    friend bool operator==(const BodySettings& a, const BodySettings& b) noexcept { return a.Equals(b); }
    [[nodiscard]] uint32_t Hash() const noexcept;
    [[nodiscard]] BodySettings normalizedForKey() const noexcept;
    // Negative antialiasing widths become 0.
    void Validate() noexcept;
};

struct StrokeTilingSettings
{
    bool m_hasTiling = false; // texture coordinates run along the outline
    Vector2 m_scale{1.0f, 1.0f};
    Vector2 m_offset{0.0f, 0.0f}; // added after scaling
    bool m_rotated = false;       // turned by 90 degrees after scaling and offset

    [[nodiscard]] bool hasTiling() const noexcept { return m_hasTiling; }
    [[nodiscard]] Vector2 scale() const noexcept { return m_scale; }
    [[nodiscard]] Vector2 offset() const noexcept { return m_offset; }
    [[nodiscard]] bool rotated() const noexcept { return m_rotated; }

    [[nodiscard]] static StrokeTilingSettings DefaultValues() noexcept { return {}; }
    [[nodiscard]] static StrokeTilingSettings WithoutTiling() noexcept { return {}; }
    [[nodiscard]] static StrokeTilingSettings Custom(Vector2 scale, Vector2 offset, bool rotated) noexcept
    {
        return {true, scale, offset, rotated};
    }

    [[nodiscard]] bool Equals(const StrokeTilingSettings& other) const noexcept;
    friend bool operator==(const StrokeTilingSettings& a, const StrokeTilingSettings& b) noexcept
    {
        return a.Equals(b);
    }
    [[nodiscard]] uint32_t Hash() const noexcept;
};

struct StrokeSettings
{
    bool m_hasStroke = true;
    LineWidth m_stroke{3.0f, OutlinePosition::Inside}; // width and place relative to the outline
    Color m_color = Color::Black();
    LineWidth m_antialiasing{1.0f, OutlinePosition::Center}; // the fades at both stroke edges
    StrokeTilingSettings m_tiling;

    [[nodiscard]] bool hasStroke() const noexcept { return m_hasStroke; }
    void SetHasStroke(bool value) noexcept { m_hasStroke = value; }
    [[nodiscard]] float width() const noexcept { return m_stroke.m_width; }
    void SetWidth(float value) noexcept { m_stroke.m_width = value; }
    [[nodiscard]] OutlinePosition position() const noexcept { return m_stroke.m_position; }
    void SetPosition(OutlinePosition value) noexcept { m_stroke.m_position = value; }
    [[nodiscard]] const Color& color() const noexcept { return m_color; }
    void SetColor(const Color& value) noexcept { m_color = value; }
    [[nodiscard]] float antialiasingWidth() const noexcept { return m_antialiasing.m_width; }
    void SetAntialiasingWidth(float value) noexcept { m_antialiasing.m_width = value; }
    [[nodiscard]] OutlinePosition antialiasingPosition() const noexcept { return m_antialiasing.m_position; }
    void SetAntialiasingPosition(OutlinePosition value) noexcept { m_antialiasing.m_position = value; }
    [[nodiscard]] const StrokeTilingSettings& tilingSettings() const noexcept { return m_tiling; }
    void SetTilingSettings(const StrokeTilingSettings& value) noexcept { m_tiling = value; }
    [[nodiscard]] bool tiling() const noexcept { return m_tiling.m_hasTiling; }
    void SetTiling(bool value) noexcept { m_tiling.m_hasTiling = value; }
    [[nodiscard]] Vector2 tilingScale() const noexcept { return m_tiling.m_scale; }
    void SetTilingScale(Vector2 value) noexcept { m_tiling.m_scale = value; }
    [[nodiscard]] Vector2 tilingOffset() const noexcept { return m_tiling.m_offset; }
    void SetTilingOffset(Vector2 value) noexcept { m_tiling.m_offset = value; }
    [[nodiscard]] bool tilingRotate() const noexcept { return m_tiling.m_rotated; }
    void SetTilingRotate(bool value) noexcept { m_tiling.m_rotated = value; }

    [[nodiscard]] static StrokeSettings DefaultValues() noexcept { return {}; }
    [[nodiscard]] static StrokeSettings WithoutStroke() noexcept;
    [[nodiscard]] static StrokeSettings Colored(const Color& color, float width,
                                                OutlinePosition position) noexcept;
    [[nodiscard]] static StrokeSettings Custom(LineWidth strokeLine, const Color& color,
                                               LineWidth antialiasing,
                                               const StrokeTilingSettings& tiling) noexcept;

    [[nodiscard]] bool Equals(const StrokeSettings& other) const noexcept;
    friend bool operator==(const StrokeSettings& a, const StrokeSettings& b) noexcept { return a.Equals(b); }
    [[nodiscard]] uint32_t Hash() const noexcept;
    [[nodiscard]] StrokeSettings normalizedForKey() const noexcept;
    // Negative stroke and antialiasing widths become 0.
    void Validate() noexcept;
};

struct ShadowSettings
{
    bool m_hasShadow = false;
    float m_width = 5.0f;  // how far the shadow reaches beyond the outline
    float m_offset = 5.0f; // how far it is moved
    float m_angle = 0.0f;  // degrees, counter-clockwise from +x: the direction of the move
    Color m_color = Color::Black();
    LineWidth m_antialiasing{1.0f, OutlinePosition::Outside};

    [[nodiscard]] bool hasShadow() const noexcept { return m_hasShadow; }
    void SetHasShadow(bool value) noexcept { m_hasShadow = value; }
    [[nodiscard]] float width() const noexcept { return m_width; }
    void SetWidth(float value) noexcept { m_width = value; }
    [[nodiscard]] float offset() const noexcept { return m_offset; }
    void SetOffset(float value) noexcept { m_offset = value; }
    [[nodiscard]] float angle() const noexcept { return m_angle; }
    void SetAngle(float value) noexcept { m_angle = value; }
    [[nodiscard]] const Color& color() const noexcept { return m_color; }
    void SetColor(const Color& value) noexcept { m_color = value; }
    [[nodiscard]] float antialiasingWidth() const noexcept { return m_antialiasing.m_width; }
    void SetAntialiasingWidth(float value) noexcept { m_antialiasing.m_width = value; }
    [[nodiscard]] OutlinePosition antialiasingPosition() const noexcept { return m_antialiasing.m_position; }
    void SetAntialiasingPosition(OutlinePosition value) noexcept { m_antialiasing.m_position = value; }

    [[nodiscard]] static ShadowSettings DefaultValues() noexcept { return {}; }
    [[nodiscard]] static ShadowSettings WithoutShadow() noexcept { return {}; }
    [[nodiscard]] static ShadowSettings Custom(float width, float offset, float angle, const Color& color,
                                               LineWidth antialiasing) noexcept;

    [[nodiscard]] bool Equals(const ShadowSettings& other) const noexcept;
    friend bool operator==(const ShadowSettings& a, const ShadowSettings& b) noexcept { return a.Equals(b); }
    [[nodiscard]] uint32_t Hash() const noexcept;
    [[nodiscard]] ShadowSettings normalizedForKey() const noexcept;
    // Negative shadow and antialiasing widths become 0.
    void Validate() noexcept;
};

struct VerticesSettings
{
    float m_unitsPerVertexInRounds = 10.0f; // arc length per segment; 0 gives every arc the maximum
    int32_t m_maxVerticesInRound = 32;      // upper bound of segments per arc, at least 1

    [[nodiscard]] float unitsPerVertexInRounds() const noexcept { return m_unitsPerVertexInRounds; }
    void SetUnitsPerVertexInRounds(float value) noexcept { m_unitsPerVertexInRounds = value; }
    [[nodiscard]] int32_t maxVerticesInRound() const noexcept { return m_maxVerticesInRound; }
    void SetMaxVerticesInRound(int32_t value) noexcept { m_maxVerticesInRound = value; }

    [[nodiscard]] static VerticesSettings DefaultValues() noexcept { return {}; }
    [[nodiscard]] static VerticesSettings Custom(float unitsPerVertexInRounds,
                                                 int32_t maxVerticesInRound) noexcept
    {
        return {unitsPerVertexInRounds, maxVerticesInRound};
    }

    friend bool operator==(const VerticesSettings&, const VerticesSettings&) = default;
    [[nodiscard]] uint32_t Hash() const noexcept;
    // Negative units become 0, a maximum below 1 becomes 1.
    void Validate() noexcept;
};

} // namespace TarnModules::ProceduralPolygons
