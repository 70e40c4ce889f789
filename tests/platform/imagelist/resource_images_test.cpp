// Icons and bitmaps loaded from the program's resources, drawn with DrawIconEx and through
// image lists.
#include "temp_device.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// A 24-bit memory canvas filled grey.
class Canvas {
 public:
  Canvas(int w, int h) : dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    HBRUSH grey = CreateSolidBrush(kGrey);
    RECT all{0, 0, w, h};
    FillRect(dc_, &all, grey);
    DeleteObject(grey);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  HDC dc() const { return dc_; }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

class ResourceImages : public qor::test::DeviceTest {};

TEST_F(ResourceImages, LoadImagePicksTheNearestSizeAndKeepsTheMask) {
  HICON small = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCE(105), IMAGE_ICON, 16, 16, 0));
  HICON large = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCE(105), IMAGE_ICON, 32, 32, 0));
  ASSERT_TRUE(small);
  ASSERT_TRUE(large);
  qor::icons::IconPixels pixels;
  ASSERT_TRUE(qor::icons::ReadIconPixels(small, &pixels));
  EXPECT_EQ(pixels.width, 16);
  ASSERT_TRUE(qor::icons::ReadIconPixels(large, &pixels));
  EXPECT_EQ(pixels.width, 32);

  // Drawn at its size: the clear top-left corner leaves the grey, the halves are red and blue,
  // the bottom-right corner green.
  Canvas canvas(40, 40);
  ASSERT_TRUE(DrawIconEx(canvas.dc(), 4, 4, large, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(canvas.dc(), 5, 5), kGrey);
  EXPECT_EQ(GetPixel(canvas.dc(), 4 + 12, 4 + 12), kRed);
  EXPECT_EQ(GetPixel(canvas.dc(), 4 + 20, 4 + 12), kBlue);
  EXPECT_EQ(GetPixel(canvas.dc(), 4 + 31, 4 + 31), kGreen);
  EXPECT_EQ(GetPixel(canvas.dc(), 4 + 32, 4 + 32), kGrey);
  // Scaled to 16 x 16.
  ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, small, 8, 8, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(GetPixel(canvas.dc(), 7, 7), kGreen);
  EXPECT_EQ(GetPixel(canvas.dc(), 8, 8), kGrey);
  DestroyIcon(small);
  DestroyIcon(large);

  EXPECT_EQ(LoadImageW(nullptr, MAKEINTRESOURCE(999), IMAGE_ICON, 16, 16, 0), nullptr);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCE(727)), nullptr);  // a bitmap, not an icon
}

// The icon holds a 16 x 16 and a 32 x 32 image of one drawing: the top-left sixteenth clear, the
// left half red, the right half blue, the bottom-right sixteenth green. Asked for a size it does
// not hold, LoadImage scales the nearest image to exactly that size, also to unequal sides.
TEST_F(ResourceImages, LoadImageScalesAnIconToTheSizeAskedFor) {
  const struct {
    int cx, cy;
  } sizes[] = {{30, 30}, {44, 44}, {64, 32}, {32, 64}, {48, 48}, {20, 40}, {8, 8}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCE(105), IMAGE_ICON, size.cx, size.cy, 0));
    ASSERT_TRUE(icon);
    qor::icons::IconPixels pixels;
    ASSERT_TRUE(qor::icons::ReadIconPixels(icon, &pixels));
    EXPECT_EQ(pixels.width, size.cx);
    EXPECT_EQ(pixels.height, size.cy);

    // Drawn at its own size on grey: each part of the drawing where it belongs at the new size.
    Canvas canvas(80, 80);
    ASSERT_TRUE(DrawIconEx(canvas.dc(), 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
    auto at = [&](double fx, double fy) {
      return GetPixel(canvas.dc(), static_cast<int>(fx * size.cx), static_cast<int>(fy * size.cy));
    };
    EXPECT_EQ(at(0.1, 0.1), kGrey) << "the clear corner";
    EXPECT_EQ(at(0.1, 0.5), kRed);
    EXPECT_EQ(at(0.4, 0.1), kRed);
    EXPECT_EQ(at(0.6, 0.1), kBlue);
    EXPECT_EQ(at(0.6, 0.9), kBlue);
    EXPECT_EQ(at(0.9, 0.6), kBlue);
    EXPECT_EQ(at(0.9, 0.9), kGreen);
    EXPECT_EQ(GetPixel(canvas.dc(), size.cx, size.cy - 1), kGrey) << "nothing right of the icon";
    EXPECT_EQ(GetPixel(canvas.dc(), size.cx - 1, size.cy), kGrey) << "nothing below the icon";
    DestroyIcon(icon);
  }
}

TEST_F(ResourceImages, BitmapsLoadAsStoredAndFeedImageLists) {
  HBITMAP strip = LoadBitmapW(nullptr, MAKEINTRESOURCE(727));
  ASSERT_TRUE(strip);
  BITMAP info{};
  ASSERT_EQ(GetObjectW(strip, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 4);
  EXPECT_EQ(info.bmHeight, 2);

  // Two 2 x 2 cells; magenta is the key colour.
  HIMAGELIST list = ImageList_Create(2, 2, ILC_MASK | ILC_COLOR, 2, 0);
  EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  Canvas canvas(4, 4);
  ASSERT_TRUE(ImageList_Draw(list, 1, canvas.dc(), 1, 1, ILD_NORMAL));
  EXPECT_EQ(GetPixel(canvas.dc(), 1, 1), kRed);
  EXPECT_EQ(GetPixel(canvas.dc(), 2, 1), kGrey);  // the magenta pixel is clear
  EXPECT_EQ(GetPixel(canvas.dc(), 1, 2), RGB(255, 255, 255));
  EXPECT_FALSE(ImageList_Draw(list, 2, canvas.dc(), 0, 0, ILD_NORMAL));
  ImageList_Destroy(list);
  DeleteObject(strip);
}

}  // namespace
