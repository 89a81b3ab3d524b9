# Files of the drawing module: the picture layer over plain RGBA buffers and libpng.
target_sources(lz_core PRIVATE
  drawing/PngCodec.cpp
  drawing/GdiObjectLayer.cpp
)

# Conversion between the picture layer and QImage.
target_sources(lz_platform PRIVATE
  drawing/QtImageConvert.cpp
)

# The object classes over Qt's painting classes (surfaces, paths, bitmaps, regions, pens).
target_sources(lz_gui PRIVATE
  drawing/GdiObjects.cpp
)
