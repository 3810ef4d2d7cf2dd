#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Writes a picture of a look into the build's gallery folder (build/gallery/<name>.png), for a person to
// look at; tests never compare against these files.
inline void writeGalleryImage(const juce::String& name, const juce::Image& image)
{
#ifdef ZEZI_GALLERY_DIR
    const juce::File folder(ZEZI_GALLERY_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream(image, out);
#else
    juce::ignoreUnused(name, image);
#endif
}
