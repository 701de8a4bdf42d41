#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/uikit/UIKitView.h"

// Bundle resources, images and image views. An image is a PNG file of the
// bundle: only its size is read (nothing is drawn). The asset catalog's
// images are the bundle's "<name>.png" files; resources of a type are the
// bundle's "<name>.<type>" files; a nib is a resource of type "nib" whose
// first top-level object is a plain view. Names and types are single path
// components: one with "/" (or "." or "..") names no resource.

struct UIKitImage
{
    std::string path;
    int width = 0; // pixels
    int height = 0;
};

// The PNG signature and header of the bytes: false for anything else (a
// short, damaged or non-PNG file, a size of 0 or above 2^31 - 1).
bool UIKitReadPngSize(const uint8_t* bytes, size_t length, int& width, int& height);

// Null when the file is missing or not a PNG.
std::shared_ptr<UIKitImage> UIKitImageWithContentsOfFile(const std::string& path);
// The asset catalog's image of that name, null when there is none.
std::shared_ptr<UIKitImage> UIKitImageNamed(const std::string& name);

// The path of the bundle's resource, empty when it does not exist.
std::string UIKitBundlePathForResource(const std::string& name, const std::string& type);
// The first top-level object of the bundle's nib of that name (owned by the
// caller), null when there is no such nib.
UIKitView* UIKitLoadNibFirstObject(const std::string& name);

class UIKitImageView : public UIKitView
{
public:
    explicit UIKitImageView(const UIKitRect& frame) : UIKitView(frame) {}
    explicit UIKitImageView(std::shared_ptr<UIKitImage> image);
    const std::shared_ptr<UIKitImage>& Image() const { return m_Image; }
    void SetImage(std::shared_ptr<UIKitImage> image) { m_Image = std::move(image); }

private:
    std::shared_ptr<UIKitImage> m_Image;
};
