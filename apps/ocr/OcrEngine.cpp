#include "OcrEngine.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>

#include <QPainter>
#include <algorithm>
#include <array>
#include <vector>

#include "OcrText.h"

namespace lz::ocr {
namespace {

constexpr int kMargin = 16;
// Tesseract's Chinese model reads lines whose ink is about this tall best: 16 px screen text
// (about 15 px of ink) read right when doubled, 32 px text lost characters when doubled.
constexpr double kBestInkHeight = 30.0;
constexpr double kMaxScale = 4.0;

// The typical height of a line's ink in a dark-on-light grey picture: the median height of
// the bands of rows that hold dark pixels. 0 when there are none.
int inkLineHeight(const QImage& grey) {
  int darkest = 255;
  long long sum = 0;
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* line = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x) {
      darkest = std::min<int>(darkest, line[x]);
      sum += line[x];
    }
  }
  const long long pixels = static_cast<long long>(grey.width()) * grey.height();
  if (pixels == 0) return 0;
  const int threshold = (darkest + static_cast<int>(sum / pixels)) / 2;
  std::vector<int> bands;
  int run = 0;
  for (int y = 0; y <= grey.height(); ++y) {
    int dark = 0;
    if (y < grey.height()) {
      const uchar* line = grey.constScanLine(y);
      for (int x = 0; x < grey.width(); ++x) dark += line[x] < threshold;
    }
    if (dark >= 2) {
      ++run;
    } else {
      if (run >= 4) bands.push_back(run);  // thinner bands are rules and specks
      run = 0;
    }
  }
  if (bands.empty()) return 0;
  std::nth_element(bands.begin(), bands.begin() + bands.size() / 2, bands.end());
  return bands[bands.size() / 2];
}

// Tesseract's OpenMP threads spin while they wait and make a recognition several times slower
// on a machine whose cores are busy; one thread is faster nearly everywhere. The setting
// belongs to the calling thread, so each thread that loads or recognises makes it.
void limitThreads() {
  if (qEnvironmentVariableIsEmpty("OMP_NUM_THREADS") && qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT"))
    omp_set_num_threads(1);
}

}  // namespace

QImage prepareForRecognition(const QImage& shown) {
  if (shown.isNull()) return {};
  // Every pixel counts as one here: a capture of a scaled screen says it is denser than the
  // screen's logical pixels, and painting would shrink it back to them.
  QImage picture = shown;
  picture.setDevicePixelRatio(1.0);
  QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
  // Flattens transparency onto white first: a transparent pixel reads as black otherwise.
  if (picture.hasAlphaChannel()) {
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    grey = flat.convertToFormat(QImage::Format_Grayscale8);
  }
  // The commonest grey is the ground. A dark ground is inverted; then the ground is stretched to
  // white and the darkest ink to black, so that text on a grey or dimmed ground reads as well
  // as black on white.
  std::array<long long, 256> histogram{};
  for (int y = 0; y < grey.height(); ++y) {
    const uchar* line = grey.constScanLine(y);
    for (int x = 0; x < grey.width(); ++x) ++histogram[line[x]];
  }
  int ground = static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
  if (ground < 128) {
    grey.invertPixels();
    std::reverse(histogram.begin(), histogram.end());
    ground = 255 - ground;
  }
  const int darkest = static_cast<int>(
      std::find_if(histogram.begin(), histogram.end(), [](long long n) { return n > 0; }) - histogram.begin());
  if (ground - darkest >= 16 && (darkest > 0 || ground < 255)) {
    std::array<uchar, 256> map{};
    for (int v = 0; v < 256; ++v)
      map[v] = static_cast<uchar>(std::clamp((v - darkest) * 255 / (ground - darkest), 0, 255));
    for (int y = 0; y < grey.height(); ++y) {
      uchar* line = grey.scanLine(y);
      for (int x = 0; x < grey.width(); ++x) line[x] = map[line[x]];
    }
  }

  // Small screen text is scaled up to the size the model reads best; large text is left alone.
  const int ink = inkLineHeight(grey);
  const double scale = ink > 0 ? std::clamp(kBestInkHeight / ink, 1.0, kMaxScale) : 2.0;
  const QImage scaled = scale < 1.25 ? grey
                                     : grey.scaled(qRound(grey.width() * scale), qRound(grey.height() * scale),
                                                   Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage framed(scaled.width() + 2 * kMargin, scaled.height() + 2 * kMargin, QImage::Format_Grayscale8);
  framed.fill(255);
  QPainter painter(&framed);
  painter.drawImage(kMargin, kMargin, scaled);
  painter.end();
  return framed;
}

OcrEngine::OcrEngine() = default;

OcrEngine::~OcrEngine() {
  if (m_api) m_api->End();
}

bool OcrEngine::load(const QString& languages) {
  if (m_api) return true;
  limitThreads();
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // nullptr: TESSDATA_PREFIX, else the folder the library was built for (the system's models).
  if (api->Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0) {
    m_error =
        QStringLiteral("无法加载文字识别模型 (%1)，请安装 tesseract-ocr-chi-sim 和 tesseract-ocr-eng").arg(languages);
    return false;
  }
  // A selected region is one block of text. The page layout analysis of the automatic mode
  // found nothing at all in a short single line with room around it ("Empty page").
  api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
  // Screen pictures carry no resolution; without one Tesseract guesses it and says so on
  // standard error. Text of kBestInkHeight reads as small print at 300 dpi.
  api->SetVariable("user_defined_dpi", "300");
  m_api = std::move(api);
  m_error.clear();
  return true;
}

QString OcrEngine::recognise(const QImage& picture) {
  if (!load()) return {};
  limitThreads();
  const QImage prepared = prepareForRecognition(picture);
  if (prepared.isNull()) return {};
  m_api->SetImage(prepared.constBits(), prepared.width(), prepared.height(), 1,
                  static_cast<int>(prepared.bytesPerLine()));
  std::unique_ptr<char[]> text(m_api->GetUTF8Text());
  m_api->Clear();
  if (!text) return {};
  return QString::fromStdString(removeCjkBlanks(text.get()));
}

}  // namespace lz::ocr
