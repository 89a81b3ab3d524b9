#pragma once

#include <QImage>
#include <QString>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

namespace lz::ocr {

// The picture Tesseract reads best: 8-bit grey, dark text on a white ground (light text on a
// dark ground is inverted, a grey ground stretched to white), scaled up so that screen-sized
// text reaches the glyph height the models were trained on, with a white margin so that text
// touching the edge is still seen.
QImage prepareForRecognition(const QImage& picture);

// Tesseract with the Chinese (simplified) and English models from the system's tessdata
// (or TESSDATA_PREFIX). One engine serves one thread at a time; loading the models takes a
// while, so a resident program keeps one loaded.
class OcrEngine {
 public:
  OcrEngine();
  ~OcrEngine();
  OcrEngine(const OcrEngine&) = delete;
  OcrEngine& operator=(const OcrEngine&) = delete;

  // Loads the models; false with a reason in error() when they are missing.
  [[nodiscard]] bool load(const QString& languages = QStringLiteral("chi_sim+eng"));
  bool loaded() const { return m_api != nullptr; }
  const QString& error() const { return m_error; }

  // The text of the picture with Tesseract's blanks between Chinese characters removed;
  // loads the models first when needed (empty text and error() set when that fails).
  QString recognise(const QImage& picture);

 private:
  std::unique_ptr<tesseract::TessBaseAPI> m_api;
  QString m_error;
};

}  // namespace lz::ocr
