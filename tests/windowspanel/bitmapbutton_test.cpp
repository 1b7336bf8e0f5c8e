/*
 * Checks that BitmapButton draws the picture chosen for each owner-draw state onto the colour set
 * as its ground. PicturePixel reads one pixel straight from a bitmap resource of the running
 * module. Canvas gives the button a 32-bit memory bitmap to draw into through a DRAWITEMSTRUCT, so
 * the test can compare the same point in both. The test loads resources 218 and 211 with magenta
 * as the see-through colour and sets the colour entries to white. It then draws each state, and
 * finally clears the pictures and returns to the system's colours.
 */
#include "windows/panel/bitmapbutton.h"

#include "search/panelfacts.h"

#include <gtest/gtest.h>

namespace velkan::test {

namespace {

using windows::BitmapButton;

// The colour that marks see-through pixels in the pictures; the test asserts that resource 218's
// top-left pixel has it.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kGround = RGB(255, 255, 255);
constexpr int kPictureWidth = 83;
constexpr int kPictureHeight = 23;

COLORREF PicturePixel(int picture, int x, int y)
{
    // LR_CREATEDIBSECTION returns a DIB section rather than a bitmap converted to the screen's
    // format, so GetPixel reads the colours the resource stores.
    auto* bitmap =
        static_cast<HBITMAP>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(picture),
                                          IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    HDC dc = ::CreateCompatibleDC(nullptr);
    // The DC's first bitmap is kept and selected back before the DC is deleted, so the loaded
    // bitmap is no longer selected when DeleteObject frees it.
    HGDIOBJ before = ::SelectObject(dc, bitmap);
    const COLORREF pixel = ::GetPixel(dc, x, y);
    ::SelectObject(dc, before);
    ::DeleteDC(dc);
    ::DeleteObject(bitmap);
    return pixel;
}

// A button's drawing into a bitmap of its own, 91 x 25 pixels: the picture sits at (4, 1).
class Canvas {
public:
    Canvas()
    {
        BITMAPINFO info{};
        // A negative height makes the section top-down; 32 bits per pixel, uncompressed.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        m_bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        m_dc = ::CreateCompatibleDC(nullptr);
        m_before = ::SelectObject(m_dc, m_bitmap);
    }
    ~Canvas()
    {
        ::SelectObject(m_dc, m_before);
        ::DeleteDC(m_dc);
        ::DeleteObject(m_bitmap);
    }

    // Hands the button the same kind of request an owner-drawn button's parent gets with
    // WM_DRAWITEM, covering the whole canvas; state takes ODS_ flags.
    void Draw(BitmapButton& button, UINT state)
    {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.itemState = state;
        item.hDC = m_dc;
        item.rcItem = {0, 0, kWidth, kHeight};
        button.Draw(item);
    }
    [[nodiscard]] COLORREF At(int x, int y) const { return ::GetPixel(m_dc, x, y); }

    static constexpr int kWidth = 91;
    static constexpr int kHeight = 25;
    // Integer halves of the spare room: (91 - 83) / 2 = 4 across and (25 - 23) / 2 = 1 down.
    static constexpr int kLeft = (kWidth - kPictureWidth) / 2;
    static constexpr int kTop = (kHeight - kPictureHeight) / 2;

private:
    HBITMAP m_bitmap;
    HDC m_dc;
    HGDIOBJ m_before;
};

} // namespace

TEST(BitmapButtonTest, EachStateDrawsItsPictureOverTheGround)
{
    BitmapButton button;
    // Resource 218 gives the out and in pictures and 211 the disabled one, as the states table
    // below expects.
    ASSERT_EQ(button.SetBitmapResources(::GetModuleHandleW(nullptr), 218, 218, 211, kMagenta),
              BitmapButton::Ok);
    for (const std::uint8_t entry : {std::uint8_t{0}, std::uint8_t{2}, std::uint8_t{4}}) {
        EXPECT_EQ(button.SetColor(entry, kGround, false), BitmapButton::Ok);
    }
    // Entry 6 is refused, so only entries 0, 2 and 4 hold the white ground.
    EXPECT_EQ(button.SetColor(6, kGround, false), BitmapButton::BadColourIndex);

    // The picture's middle, and its corner, which is transparent.
    const int x = kPictureWidth / 2;
    const int y = kPictureHeight / 2;
    // The corner sample of the drawn canvas depends on this pixel being see-through, so there the
    // ground must show.
    ASSERT_EQ(PicturePixel(218, 0, 0), kMagenta);
    // The two pictures must differ at the sampled point, or the disabled row could not tell which
    // one was drawn.
    ASSERT_NE(PicturePixel(218, x, y), PicturePixel(211, x, y));
    const struct {
        UINT state;
        BitmapButton::Picture picture;
        int picturePixels;
        // Extra offset of the drawn picture; only the selected state moves it.
        int shift;
    } states[] = {
        {0, BitmapButton::Out, 218, 0},
        {ODS_FOCUS, BitmapButton::Out, 218, 0},
        {ODS_SELECTED, BitmapButton::In, 218, 1}, // pressed: one pixel right and down
        {ODS_DISABLED, BitmapButton::Disabled, 211, 0},
    };
    Canvas canvas;
    for (const auto& state : states) {
        SCOPED_TRACE(state.state);
        EXPECT_EQ(button.PictureFor(state.state), state.picture);
        EXPECT_EQ(button.GroundFor(state.state), kGround);
        canvas.Draw(button, state.state);
        // For ODS_SELECTED the middle sample is (5 + 41, 2 + 11) = (46, 13) and the corner (5, 2).
        const int left = Canvas::kLeft + state.shift;
        const int top = Canvas::kTop + state.shift;
        EXPECT_EQ(canvas.At(left + x, top + y), PicturePixel(state.picturePixels, x, y));
        EXPECT_EQ(canvas.At(left, top), kGround);
        // The canvas's bottom-right pixel lies outside the picture, so only ground can be there.
        EXPECT_EQ(canvas.At(Canvas::kWidth - 1, Canvas::kHeight - 1), kGround);
    }

    // Without an in picture there is none at all: only the ground.
    EXPECT_EQ(button.SetBitmaps(nullptr, nullptr, nullptr, kMagenta), BitmapButton::Ok);
    EXPECT_EQ(button.PictureFor(0), BitmapButton::None);
    // Drawing then leaves the picture's middle in the ground colour, so nothing of the earlier
    // pictures remains.
    canvas.Draw(button, 0);
    EXPECT_EQ(canvas.At(Canvas::kLeft + x, Canvas::kTop + y), kGround);

    // The system's colours again, whatever the owner set.
    button.SetDefaultColors(false);
    // SetDefaultColors discards the white set above, so the plain state's ground goes back to the
    // button face colour.
    EXPECT_EQ(button.GroundFor(0), ::GetSysColor(COLOR_BTNFACE));
}

} // namespace velkan::test
