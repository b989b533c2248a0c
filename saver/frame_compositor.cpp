#include "saver/frame_compositor.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "platform/exception.h"
#include "saver/band_worker.h"
#include "saver/pixel_rows.h"
#include "saver/text_plate.h"

namespace diascope {
namespace {

// Taps for the dest offsets from..to of a span of dest_len over source
// from src_from to src_to, sampling at pixel centres, held inside 0..limit-1,
// added to taps.
void AddTaps(std::vector<Tap>& taps, int32_t from, int32_t to, int32_t dest_len, double src_from, double src_to,
             int32_t limit) {
  const double step = (src_to - src_from) / dest_len;
  for (int32_t d = from; d < to; ++d) {
    const double at = std::clamp(src_from + (d + 0.5) * step - 0.5, 0.0, double(limit - 1));
    const int32_t i = int32_t(at);
    taps.push_back(Tap{i, std::min(i + 1, limit - 1), uint32_t(std::lround((at - i) * 256))});
  }
}

bool ExactCopy(const SourceRect& s, const Rect& dest) {
  return s.left == std::floor(s.left) && s.top == std::floor(s.top) && s.right - s.left == dest.right - dest.left &&
         s.bottom - s.top == dest.bottom - dest.top;
}

const Image* PictureOf(const FrameLayer& layer, const Image* current, const Image* next) {
  if (layer.picture == LayerPicture::kFill) return nullptr;
  return layer.picture == LayerPicture::kCurrent ? current : next;
}

bool HasPixels(const Image& image) {
  return image.width > 0 && image.height > 0 && image.pixels.size() == size_t(image.width) * size_t(image.height);
}

// Whether the layer draws every pixel of the frame, opaquely.
bool Covers(const FrameLayer& layer, const Image* src, const Rect& bounds) {
  if (src == nullptr || !HasPixels(*src) || layer.opacity != 255) return false;
  if (Intersect(Intersect(layer.dest, layer.clip), bounds) != bounds) return false;
  const SourceRect& s = layer.source;
  // An exact copy draws only over real pixels; a scaled one samples inside them.
  return !ExactCopy(s, layer.dest) || (s.left >= 0 && s.top >= 0 && s.right <= src->width && s.bottom <= src->height);
}

Rect AreaOf(const FrameLayer& layer, const Rect& bounds) { return Intersect(Intersect(layer.dest, layer.clip), bounds); }

// What a frame needs before any of it is drawn: it is refused here or not at all.
void Check(const FrameDescription& description, const Image* current, const Image* next, const Image& frame) {
  if (frame.width < 0 || frame.height < 0 || frame.pixels.size() != size_t(frame.width) * size_t(frame.height)) {
    throw Exception("Frame pixels do not match its size");
  }
  const Rect bounds{0, 0, frame.width, frame.height};
  for (const FrameLayer& layer : description.layers) {
    if (layer.picture == LayerPicture::kFill || AreaOf(layer, bounds).IsEmpty() || layer.opacity == 0) continue;
    if (PictureOf(layer, current, next) == nullptr) throw Exception("Frame layer drawn without its picture");
  }
}

}  // namespace

// The frame's rows from top to bottom, each drawn through every layer before
// the next row, so a row blended over another is still in the cache.
class FrameCompositor::Band {
 public:
  void Draw(const FrameDescription& description, const Image* current, const Image* next, bool background,
            int32_t top, int32_t bottom, Image& frame) {
    const Rect band{0, top, frame.width, bottom};
    Plan(description, current, next, band);
    for (int32_t y = top; y < bottom; ++y) {
      uint32_t* const row = frame.pixels.data() + size_t(y) * size_t(frame.width);
      if (background) std::fill_n(row, frame.width, description.background);
      for (const Layer& layer : layers_) {
        if (!layer.hidden && y >= layer.area.top && y < layer.area.bottom) DrawRow(layer, y, row + layer.area.left);
      }
    }
  }

 private:
  // One layer's share of the band.
  struct Layer {
    const Image* src = nullptr;  // null: the background colour
    Rect area;
    uint8_t opacity = 255;
    bool exact = false;
    int32_t dx = 0, dy = 0;  // an exact copy's source offset
    size_t columns = 0, rows = 0, groups = 0;  // where its taps start in columns_, rows_ and groups_
    int32_t first = 0, span = 0;  // the source columns its taps reach
    bool one_column = false;  // a picture one pixel wide
    // An exact copy blended over one just below it of the same area (a
    // cross-fade), drawn as one blend of the two straight into the frame.
    const Layer* blended_over = nullptr;
    bool hidden = false;  // drawn as part of the blend over it
  };

  void Plan(const FrameDescription& description, const Image* current, const Image* next, const Rect& band) {
    colour_ = description.background;
    layers_.clear();
    rows_.clear();
    columns_.clear();
    groups_.clear();
    plain_.clear();
    int32_t widest = 0;
    int32_t widest_span = 0;
    for (const FrameLayer& fl : description.layers) {
      Layer layer;
      layer.area = AreaOf(fl, band);
      layer.opacity = fl.opacity;
      if (layer.area.IsEmpty() || fl.opacity == 0) continue;
      const int32_t width = layer.area.right - layer.area.left;
      if (fl.picture == LayerPicture::kFill) {
        if (fl.opacity != 255 && plain_.size() < size_t(width)) plain_.assign(size_t(width), description.background);
        layers_.push_back(layer);
        continue;
      }
      layer.src = PictureOf(fl, current, next);
      if (!HasPixels(*layer.src)) continue;
      const Image& src = *layer.src;
      if (ExactCopy(fl.source, fl.dest)) {
        layer.exact = true;
        layer.dx = int32_t(fl.source.left) - fl.dest.left;
        layer.dy = int32_t(fl.source.top) - fl.dest.top;
        // Only the part that lies over real pixels.
        layer.area = Intersect(layer.area, Rect{-layer.dx, -layer.dy, src.width - layer.dx, src.height - layer.dy});
        if (layer.area.IsEmpty()) continue;
        layers_.push_back(layer);
        continue;
      }
      const Rect& d = fl.dest;
      layer.rows = rows_.size();
      AddTaps(rows_, layer.area.top - d.top, layer.area.bottom - d.top, d.bottom - d.top, fl.source.top,
              fl.source.bottom, src.height);
      layer.columns = columns_.size();
      layer.one_column = src.width == 1;
      column_taps_.clear();
      AddTaps(column_taps_, layer.area.left - d.left, layer.area.right - d.left, d.right - d.left, fl.source.left,
              fl.source.right, src.width);
      // Rows are mixed first over the source columns the taps reach, which
      // leaves one mix per destination pixel.
      int32_t first = INT32_MAX;
      int32_t last = 0;
      for (const Tap& c : column_taps_) {
        columns_.push_back(ColumnTapOf(c));
        first = std::min(first, columns_.back().index);
        last = std::max(last, c.next);
      }
      for (size_t c = layer.columns; c < columns_.size(); ++c) columns_[c].index -= first;
      layer.first = first;
      layer.span = last - first + 1;
      layer.groups = groups_.size();
      AddColumnGroups(groups_, columns_.data() + layer.columns, width, layer.span);
      widest_span = std::max(widest_span, layer.span);
      widest = std::max(widest, width);
      layers_.push_back(layer);
    }
    for (size_t i = 1; i < layers_.size(); ++i) {
      Layer& below = layers_[i - 1];
      Layer& above = layers_[i];
      if (below.exact && above.exact && below.opacity == 255 && above.opacity != 255 && below.area == above.area) {
        above.blended_over = &below;
        below.hidden = true;
      }
    }
    if (mixed_.size() < size_t(widest_span)) mixed_.resize(size_t(widest_span));
    if (line_.size() < size_t(widest)) line_.resize(size_t(widest));
  }

  static const uint32_t* ExactRow(const Layer& layer, int32_t y) {
    return layer.src->pixels.data() + size_t(y + layer.dy) * size_t(layer.src->width) +
           size_t(layer.area.left + layer.dx);
  }

  // A scaled layer's source row from the first column its taps reach.
  static const uint32_t* RowOf(const Layer& layer, int32_t index) {
    return layer.src->pixels.data() + size_t(index) * size_t(layer.src->width) + size_t(layer.first);
  }

  void DrawRow(const Layer& layer, int32_t y, uint32_t* out) {
    const int32_t count = layer.area.right - layer.area.left;
    if (layer.src == nullptr) {
      if (layer.opacity == 255) {
        std::fill_n(out, count, colour_);
      } else {
        BlendPixels(out, out, plain_.data(), count, layer.opacity);
      }
      return;
    }
    if (layer.exact) {
      const uint32_t* from = ExactRow(layer, y);
      if (layer.blended_over != nullptr) {
        BlendPixels(out, ExactRow(*layer.blended_over, y), from, count, layer.opacity);
      } else if (layer.opacity == 255) {
        CopyPixels(out, from, count);
      } else {
        BlendPixels(out, out, from, count, layer.opacity);
      }
      return;
    }
    const Tap& r = rows_[layer.rows + size_t(y - layer.area.top)];
    const uint32_t* upper = RowOf(layer, r.index);
    const uint32_t* between = upper;
    if (r.weight != 0) {
      // The one source row the layer's next row reads that this one does not.
      const uint32_t* ahead = nullptr;
      if (y + 1 < layer.area.bottom) {
        const Tap& n = rows_[layer.rows + size_t(y + 1 - layer.area.top)];
        ahead = RowOf(layer, n.weight != 0 ? n.next : n.index);
      }
      MixRows(mixed_.data(), upper, RowOf(layer, r.next), layer.span, r.weight, ahead);
      between = mixed_.data();
    }
    uint32_t* const mixed = layer.opacity == 255 ? out : line_.data();
    if (layer.one_column) {
      std::fill_n(mixed, count, between[0] & 0xFFFFFF);
    } else {
      MixColumns(mixed, between, columns_.data() + layer.columns, count,
                 layer.groups < groups_.size() ? &groups_[layer.groups] : nullptr);
    }
    if (mixed != out) BlendPixels(out, out, mixed, count, layer.opacity);
  }

  Color colour_ = 0;
  std::vector<Layer> layers_;
  std::vector<Tap> rows_;  // the layers' rows
  std::vector<ColumnTap> columns_;
  std::vector<ColumnGroup> groups_;  // columns_ eight at a time, where they can be
  std::vector<Tap> column_taps_;  // one layer's columns on their way into columns_
  std::vector<uint32_t> mixed_;
  std::vector<uint32_t> line_;
  std::vector<uint32_t> plain_;  // the background colour, to blend a fill from
};

FrameCompositor::FrameCompositor(int64_t split_from)
    : split_from_(split_from), upper_(std::make_unique<Band>()), lower_(std::make_unique<Band>()) {}

FrameCompositor::~FrameCompositor() = default;

void FrameCompositor::Compose(const FrameDescription& description, const Image* current, const Image* next,
                              Image& frame) {
  Check(description, current, next, frame);
  const Rect bounds{0, 0, frame.width, frame.height};
  // A first layer that covers the frame opaquely hides the background.
  const bool background = description.layers.empty() ||
                          !Covers(description.layers.front(),
                                  PictureOf(description.layers.front(), current, next), bounds);
  const bool split = frame.height >= 2 && int64_t{frame.width} * frame.height >= split_from_;
  if (split && !worker_ && !no_worker_) {
    try {
      worker_ = std::make_unique<BandWorker>();
    } catch (const std::system_error&) {
      no_worker_ = true;
    }
  }
  if (!split || !worker_) {
    upper_->Draw(description, current, next, background, 0, frame.height, frame);
  } else {
    const int32_t middle = frame.height / 2;
    worker_->RunBeside([&] { lower_->Draw(description, current, next, background, middle, frame.height, frame); },
                       [&] { upper_->Draw(description, current, next, background, 0, middle, frame); });
  }
  // Small, so drawn after the bands on this thread.
  for (const FrameOverlay& overlay : description.overlays) {
    if (overlay.mask) DrawTextPlate(frame, *overlay.mask, overlay.plate, overlay.text);
  }
}

void BlendRow(uint32_t* dst, const uint32_t* src, int32_t count, uint8_t opacity) {
  BlendPixels(dst, dst, src, std::max(count, 0), opacity);
}

void ComposeFrame(const FrameDescription& description, const Image* current, const Image* next, Image& frame) {
  FrameCompositor(INT64_MAX).Compose(description, current, next, frame);
}

}  // namespace diascope
