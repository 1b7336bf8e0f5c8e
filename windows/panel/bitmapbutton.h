#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

namespace velkan::windows {

// A push button of a dialog drawn as one of three pictures: the in picture while the mouse is
// over it or it is pressed (moved one pixel right and down), the out picture at rest, the
// disabled picture when disabled. Pixels of the transparent colour show the button's ground.
// Flat: no border and no focus rectangle. The click still reaches the dialog as the button's
// command; the dialog hands WM_DRAWITEM on to Draw.
class BitmapButton {
public:
    enum Status { Ok = 0, NoSize = 1, BadColourIndex = 3 };
    enum Picture { In = 0, Out = 1, Disabled = 2, None = -1 };

    BitmapButton();
    ~BitmapButton();
    BitmapButton(const BitmapButton&) = delete;
    BitmapButton& operator=(const BitmapButton&) = delete;

    // Takes the dialog's button over: it becomes owner-drawn and its mouse is tracked.
    void Attach(HWND button);
    [[nodiscard]] HWND Handle() const { return m_button; }

    // Owns the pictures from now on; without an in picture the button shows none.
    Status SetBitmaps(HBITMAP in, HBITMAP out, HBITMAP disabled, COLORREF transparent);
    // The pictures by resource number; one that does not load counts as absent.
    Status SetBitmapResources(HINSTANCE module, int in, int out, int disabled,
                              COLORREF transparent);
    // Entries 0, 2 and 4 are the ground under the mouse or pressed, at rest and focused.
    Status SetColor(std::uint8_t index, COLORREF colour, bool repaint);
    void SetDefaultColors(bool repaint);
    void SetTooltipText(const std::wstring& text, bool activate);
    [[nodiscard]] HWND Tooltip() const { return m_tooltip; }

    void Draw(const DRAWITEMSTRUCT& item);
    // Which picture an item state shows, and the ground it is drawn on.
    [[nodiscard]] Picture PictureFor(UINT itemState) const;
    [[nodiscard]] COLORREF GroundFor(UINT itemState) const;
    [[nodiscard]] bool Hovering() const { return m_hovering; }

private:
    struct Image {
        HBITMAP bitmap = nullptr;
        SIZE size{};
    };

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnMouseMove();
    void EndHover();
    void Repaint() const;
    void ReleaseImages();

    HWND m_button = nullptr;
    HWND m_tooltip = nullptr;
    std::array<Image, 3> m_images{};
    COLORREF m_transparent = RGB(255, 0, 255);
    std::array<COLORREF, 6> m_colours{};
    bool m_hovering = false;
    bool m_default = false;
    // The focus left for no window: what disabling the focused button does before WM_ENABLE.
    bool m_focusDropped = false;
};

} // namespace velkan::windows
