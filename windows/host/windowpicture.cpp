/*
 * Saves a window's client area as a PNG: ClientPixels copies what the screen shows into a top-down
 * 32-bit DIB, and SaveWindowPicture makes every pixel opaque, then feeds them through WIC from
 * factory to file stream, PNG encoder and one frame. Each WIC step runs only if all before it
 * succeeded, the first failing HRESULT is returned, and Held releases whatever was made.
 */
#include "windows/host/windowpicture.h"

#include <wincodec.h>

#include <vector>

namespace velkan::windows {

namespace {

// Releases a COM interface when it leaves scope.
template <class Interface> struct Held {
    Interface* pointer = nullptr;
    ~Held()
    {
        if (pointer != nullptr) {
            pointer->Release();
        }
    }
    // Hands out the pointer's slot so creation calls can fill it as their out parameter.
    Interface** operator&() { return &pointer; }
    Interface* operator->() const { return pointer; }
};

// The client area's pixels, top row first, 32 bits each as BGRA.
std::vector<BYTE> ClientPixels(HWND window, int width, int height)
{
    HDC screen = GetDC(window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // Negative height makes the DIB top-down, so row 0 is the top of the window.
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<BYTE> pixels;
    if (bitmap != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // What the screen shows of the client area, child windows included.
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        // Makes sure GDI has finished writing the bitmap before its bits are read.
        GdiFlush();
        const auto* first = static_cast<const BYTE*>(bits);
        // Four bytes per pixel: a 640 by 480 client gives 1,228,800 bytes.
        pixels.assign(first, first + static_cast<std::size_t>(width) * height * 4);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(window, screen);
    return pixels;
}

} // namespace

HRESULT SaveWindowPicture(HWND window, const std::wstring& path)
{
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    std::vector<BYTE> pixels = ClientPixels(window, width, height);
    // Empty when the DIB section could not be made.
    if (pixels.empty()) {
        return E_FAIL;
    }
    // Opaque: the window's pixels carry no alpha of their own.
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 0xFF;
    }
    Held<IWICImagingFactory> factory;
    HRESULT result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(&factory));
    Held<IWICStream> stream;
    if (SUCCEEDED(result)) {
        result = factory->CreateStream(&stream);
    }
    if (SUCCEEDED(result)) {
        result = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    }
    Held<IWICBitmapEncoder> encoder;
    if (SUCCEEDED(result)) {
        result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    }
    if (SUCCEEDED(result)) {
        result = encoder->Initialize(stream.pointer, WICBitmapEncoderNoCache);
    }
    Held<IWICBitmapFrameEncode> frame;
    if (SUCCEEDED(result)) {
        result = encoder->CreateNewFrame(&frame, nullptr);
    }
    if (SUCCEEDED(result)) {
        result = frame->Initialize(nullptr);
    }
    if (SUCCEEDED(result)) {
        result = frame->SetSize(width, height);
    }
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    if (SUCCEEDED(result)) {
        result = frame->SetPixelFormat(&format);
    }
    if (SUCCEEDED(result)) {
        // Stride is width times 4, for example 2560 bytes for a 640-pixel row.
        result = frame->WritePixels(height, width * 4, static_cast<UINT>(pixels.size()), pixels.data());
    }
    if (SUCCEEDED(result)) {
        // The frame is committed before the encoder, which then finishes the file.
        result = frame->Commit();
    }
    if (SUCCEEDED(result)) {
        result = encoder->Commit();
    }
    return result;
}

} // namespace velkan::windows
