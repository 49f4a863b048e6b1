/*
 * Turns the bytes of a grey baseline JPEG into a QImage in two stages that share one Reader. The
 * first stage walks the marker segments, filling the quantisation and Huffman tables and the frame
 * size, and stops at the scan header once the tables it names are known to exist. The second takes
 * the blocks from left to right and top to bottom: Decode and Extend rebuild the coefficients, and
 * InverseDct, or a shortcut for flat blocks, writes the samples straight into the image. A refusal
 * at either stage returns a null image, so a partly decoded picture is never handed out.
 */
#include "ui/baseline_jpeg.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// Coefficient k of the zigzag sequence is coefficient kNatural[k] of the
// block in row order.
constexpr int kNatural[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// A canonical Huffman table: codes of one length are consecutive numbers, so the largest code and
// an offset per length are enough to find a value without a tree.
struct HuffmanTable {
  // Set once a table segment has filled the table; the scan refuses to start with a table where
  // this is still false.
  bool defined = false;
  // For each code length 1..16: the largest code of that length (-1 when
  // none) and where its values start, less the first code.
  std::int32_t max_code[18] = {};
  // Added to a code of that length to get its index in values; it is often negative, as codes grow
  // faster than the count of values.
  std::int32_t offset[17] = {};
  std::uint8_t values[256] = {};
};

// Byte and Word read headers, Bit and Bits read the scan, all from the same position. Seek leaves
// the bit buffer alone, so bits must not be read before the position stands at the start of the
// scan data.
class Reader {
 public:
  explicit Reader(QByteArrayView data) : data_(data) {}

  bool AtEnd() const { return at_ >= data_.size(); }
  qsizetype Position() const { return at_; }
  void Seek(qsizetype at) { at_ = at; }
  // Gives 0 to 255, or -1 at the end of the data, so that the end can be told from a zero byte.
  int Byte() {
    return at_ < data_.size() ? static_cast<std::uint8_t>(data_[at_++]) : -1;
  }
  // High byte first: 0x01 0x2C is 300. A word cut off by the end of the data is -1 as a whole.
  int Word() {
    const int high = Byte();
    const int low = Byte();
    return high < 0 || low < 0 ? -1 : high << 8 | low;
  }

  // Entropy-coded bits; a marker ends them, and from there on (as libjpeg
  // does) zeros are read.
  int Bit() {
    if (bits_left_ == 0) {
      int byte = 0;
      if (!marker_hit_ && at_ < data_.size()) {
        byte = static_cast<std::uint8_t>(data_[at_]);
        if (byte == 0xFF) {
          const int next = at_ + 1 < data_.size()
                               ? static_cast<std::uint8_t>(data_[at_ + 1])
                               : -1;
          // Within the scan a data byte 0xFF is followed by a stuffed 0x00: both are consumed and
          // 0xFF is delivered. With anything else after it, or nothing, it counts as a marker, and
          // the position stays in front of it.
          if (next == 0x00) {
            at_ += 2;
          } else {
            marker_hit_ = true;
            byte = 0;
          }
        } else {
          ++at_;
        }
      }
      bit_buffer_ = byte;
      bits_left_ = 8;
    }
    // The highest bit comes first: 0xA0 yields 1, 0, 1 and then zeros.
    --bits_left_;
    return (bit_buffer_ >> bits_left_) & 1;
  }
  // The first bit read becomes the highest of the result; a count of 0 consumes nothing and gives
  // 0.
  int Bits(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = value << 1 | Bit();
    return value;
  }

 private:
  QByteArrayView data_;
  qsizetype at_ = 0;
  int bit_buffer_ = 0;
  int bits_left_ = 0;
  bool marker_hit_ = false;
};

// Lengthens the code bit by bit until it is no larger than the largest code of its length. Lengths
// without codes hold -1, which a code, never negative, cannot match.
std::optional<int> Decode(Reader& reader, const HuffmanTable& table) {
  std::int32_t code = reader.Bit();
  for (int bits = 1; bits <= 16; ++bits) {
    if (code <= table.max_code[bits]) {
      const std::int32_t index = code + table.offset[bits];
      if (index < 0 || index > 255) return std::nullopt;
      return table.values[index];
    }
    code = code << 1 | reader.Bit();
  }
  return std::nullopt;  // no code is that long: damaged data
}

// A difference of `size` bits, as JPEG writes negative ones.
int Extend(int bits, int size) {
  // A leading 0 bit marks a negative number. With size 3, the bits 4 to 7 stand for themselves and
  // 0 to 3 for -7 to -4: 2 becomes 2 - 8 + 1 = -5.
  return size == 0 ? 0
                   : (bits < (1 << (size - 1)) ? bits - (1 << size) + 1 : bits);
}

// libjpeg's accurate integer inverse DCT ("islow"): 13-bit constants, two
// extra bits kept between the passes, rounding at each descale.
constexpr int kConstBits = 13;
constexpr int kPass1Bits = 2;
constexpr std::int64_t Fix(double x) {
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): x is positive
  return static_cast<std::int64_t>(x * (1 << kConstBits) + 0.5);
}
constexpr std::int64_t kFix0_298631336 = 2446, kFix0_390180644 = 3196,
                       kFix0_541196100 = 4433, kFix0_765366865 = 6270,
                       kFix0_899976223 = 7373, kFix1_175875602 = 9633,
                       kFix1_501321110 = 12299, kFix1_847759065 = 15137,
                       kFix1_961570560 = 16069, kFix2_053119869 = 16819,
                       kFix2_562915447 = 20995, kFix3_072711026 = 25172;
// Checks the smallest and the largest constant against the scale; a change of kConstBits alone
// stops the build here.
static_assert(Fix(0.298631336) == kFix0_298631336 &&
              Fix(3.072711026) == kFix3_072711026);

// Divides by 2 to the power n, rounding to nearest with halves going up: Descale(5, 1) is 3 and
// Descale(-5, 1) is -2. n must be at least 1.
constexpr std::int64_t Descale(std::int64_t x, int n) {
  return (x + (std::int64_t{1} << (n - 1))) >> n;
}

// libjpeg's sample range limit after the inverse DCT: the value plus 128,
// clamped, and (like its table) wrapping round every 1024.
std::uint8_t RangeLimit(std::int64_t value) {
  // The mask maps negative values to the top of the range: -1 becomes 1023 and gives 127, -200
  // becomes 824 and gives 0. 200 gives 255, but 600 has already wrapped round and gives 0.
  const int i = static_cast<int>(value & 1023);
  if (i < 128) return static_cast<std::uint8_t>(i + 128);
  if (i < 512) return 255;
  if (i < 896) return 0;
  return static_cast<std::uint8_t>(i - 896);
}

// The one-dimensional transform both passes share; `in(k)` is input k.
struct Eight {
  std::int64_t v[8];
};

// The even inputs make tmp10 to tmp13, the odd ones tmp0 to tmp3; outputs k and 7 - k are the sum
// and the difference of the same pair. Results are still scaled up by kConstBits, and the caller
// has to descale them.
template <typename In>
Eight Transform(In in) {
  std::int64_t z2 = in(2);
  std::int64_t z3 = in(6);
  std::int64_t z1 = (z2 + z3) * kFix0_541196100;
  std::int64_t tmp2 = z1 + z3 * -kFix1_847759065;
  std::int64_t tmp3 = z1 + z2 * kFix0_765366865;
  z2 = in(0);
  z3 = in(4);
  std::int64_t tmp0 = (z2 + z3) * (std::int64_t{1} << kConstBits);
  std::int64_t tmp1 = (z2 - z3) * (std::int64_t{1} << kConstBits);
  const std::int64_t tmp10 = tmp0 + tmp3;
  const std::int64_t tmp13 = tmp0 - tmp3;
  const std::int64_t tmp11 = tmp1 + tmp2;
  const std::int64_t tmp12 = tmp1 - tmp2;

  tmp0 = in(7);
  tmp1 = in(5);
  tmp2 = in(3);
  tmp3 = in(1);
  z1 = tmp0 + tmp3;
  z2 = tmp1 + tmp2;
  z3 = tmp0 + tmp2;
  std::int64_t z4 = tmp1 + tmp3;
  const std::int64_t z5 = (z3 + z4) * kFix1_175875602;
  tmp0 *= kFix0_298631336;
  tmp1 *= kFix2_053119869;
  tmp2 *= kFix3_072711026;
  tmp3 *= kFix1_501321110;
  z1 *= -kFix0_899976223;
  z2 *= -kFix2_562915447;
  z3 *= -kFix1_961570560;
  z4 *= -kFix0_390180644;
  z3 += z5;
  z4 += z5;
  tmp0 += z1 + z3;
  tmp1 += z2 + z4;
  tmp2 += z2 + z3;
  tmp3 += z1 + z4;
  return {{tmp10 + tmp3, tmp11 + tmp2, tmp12 + tmp1, tmp13 + tmp0, tmp13 - tmp0,
           tmp12 - tmp1, tmp11 - tmp2, tmp10 - tmp3}};
}

// Dequantised coefficients in row order to 8 x 8 samples.
void InverseDct(const std::int64_t (&coefficients)[64], std::uint8_t* out,
                qsizetype stride, int columns, int rows) {
  std::int64_t work[64] = {};
  for (int column = 0; column < 8; ++column) {
    const auto column_value = [&](int k) {
      return coefficients[k * 8 + column];
    };
    const auto values = Transform(column_value);
    // Two extra bits of precision stay in work for the second pass, whose descale removes them
    // together with the factor of 8 that the two passes build up.
    for (int k = 0; k < 8; ++k)
      work[k * 8 + column] = Descale(values.v[k], kConstBits - kPass1Bits);
  }
  // The column pass has to run in full, since each sample depends on the whole block; here the
  // rows and columns outside the picture can be left out.
  for (int row = 0; row < rows; ++row) {
    const auto row_value = [&](int k) { return work[row * 8 + k]; };
    const auto values = Transform(row_value);
    for (int k = 0; k < columns; ++k)
      out[row * stride + k] =
          RangeLimit(Descale(values.v[k], kConstBits + kPass1Bits + 3));
  }
}

}  // namespace

QImage DecodeBaselineGreyJpeg(QByteArrayView jpeg) {
  Reader reader(jpeg);
  if (reader.Byte() != 0xFF || reader.Byte() != 0xD8) return {};
  std::int32_t quant[4][64] = {};
  bool quant_defined[4] = {};
  HuffmanTable dc[4];
  HuffmanTable ac[4];
  int width = 0;
  int height = 0;
  int quant_index = -1;
  int component_id = -1;
  int dots_per_metre_x = 0;
  int dots_per_metre_y = 0;
  const HuffmanTable* dc_table = nullptr;
  const HuffmanTable* ac_table = nullptr;

  for (;;) {
    int marker = reader.Byte();
    // A marker may be preceded by any number of 0xFF fill bytes, which the loop below skips.
    if (marker != 0xFF) return {};
    while (marker == 0xFF) marker = reader.Byte();
    if (marker < 0) return {};
    const int length = reader.Word();
    if (length < 2) return {};
    // The length includes its own two bytes, which have been read already. Each segment must end
    // within the data, and the walk resumes at `next` however much of the segment a branch has
    // read.
    const qsizetype next = reader.Position() + length - 2;
    if (next > jpeg.size()) return {};

    if (marker == 0xE0 && length >= 16) {  // JFIF: the density, as Qt keeps it
      char id[5];
      for (char& c : id) c = static_cast<char>(reader.Byte());
      if (QByteArrayView(id, 5) == QByteArrayView("JFIF\0", 5)) {
        reader.Byte();
        reader.Byte();
        const int units = reader.Byte();
        const int x = reader.Word();
        const int y = reader.Word();
        // Dots per inch: 72 becomes 7200 / 2.54, cut to 2834 per metre. Unit 2 is dots per
        // centimetre; other units leave the density at 0.
        if (units == 1) {
          dots_per_metre_x = static_cast<int>(100. * x / 2.54);
          dots_per_metre_y = static_cast<int>(100. * y / 2.54);
        } else if (units == 2) {
          dots_per_metre_x = x * 100;
          dots_per_metre_y = y * 100;
        }
      }
    } else if (marker == 0xDB) {  // quantisation tables
      while (reader.Position() < next) {
        const int pq_tq = reader.Byte();
        const int table = pq_tq & 15;
        const int wide = pq_tq >> 4;
        if (table > 3 || wide > 1) return {};
        // Values arrive in zigzag order and are stored in row order, so the scan can use one index
        // for a coefficient and its divisor.
        for (int k : kNatural) {
          const int value = wide ? reader.Word() : reader.Byte();
          if (value < 0) return {};
          quant[table][k] = value;
        }
        quant_defined[table] = true;
      }
    } else if (marker == 0xC4) {  // Huffman tables
      while (reader.Position() < next) {
        const int tc_th = reader.Byte();
        const int kind = tc_th >> 4;
        const int index = tc_th & 15;
        if (kind > 1 || index > 3) return {};
        HuffmanTable& table = kind == 0 ? dc[index] : ac[index];
        int counts[17] = {};
        int total = 0;
        for (int bits = 1; bits <= 16; ++bits)
          total += counts[bits] = reader.Byte();
        if (total > 256) return {};
        for (int i = 0; i < total; ++i)
          table.values[i] = static_cast<std::uint8_t>(reader.Byte());
        // Codes are handed out in order, doubling at each new length. With two codes of length 2
        // and one of length 3, the first two are 00 and 01; then code is 4 and first is 2, so the
        // offset is -2 and 100 finds values[2].
        std::int32_t code = 0;
        int first = 0;
        for (int bits = 1; bits <= 16; ++bits) {
          table.offset[bits] = first - code;
          code += counts[bits];
          first += counts[bits];
          table.max_code[bits] = counts[bits] ? code - 1 : -1;
          code <<= 1;
        }
        table.defined = true;
      }
    } else if (marker == 0xC0 ||
               marker == 0xC1) {  // baseline or extended sequential
      if (reader.Byte() != 8) return {};
      height = reader.Word();
      width = reader.Word();
      if (reader.Byte() != 1) return {};
      component_id = reader.Byte();
      reader.Byte();  // sampling factors: one component is one block per unit
      quant_index = reader.Byte();
      if (width <= 0 || height <= 0 || quant_index < 0 || quant_index > 3)
        return {};
    } else if (marker == 0xDD) {  // restart interval
      if (reader.Word() != 0) return {};
    } else if (marker == 0xDA) {  // the scan
      // The width is tested first: it is 0 until a frame header has been accepted, and until then
      // quant_index is -1 and must not be used as an index.
      if (width == 0 || !quant_defined[quant_index] || reader.Byte() != 1)
        return {};
      if (reader.Byte() != component_id) return {};
      const int tables = reader.Byte();
      if (tables < 0 || (tables >> 4) > 3 || (tables & 15) > 3) return {};
      dc_table = &dc[tables >> 4];
      ac_table = &ac[tables & 15];
      if (!dc_table->defined || !ac_table->defined) return {};
      // Coefficients 0 to 63 at full precision, which is what a sequential scan has to announce.
      if (reader.Byte() != 0 || reader.Byte() != 63 || reader.Byte() != 0)
        return {};
      reader.Seek(next);
      // Leaves the marker loop: the entropy-coded data starts right after this header.
      break;
    } else if ((marker >= 0xC2 && marker <= 0xCF) || marker == 0xD9) {
      return {};  // another coding, or no scan
    }
    reader.Seek(next);
  }

  QImage image(width, height, QImage::Format_Grayscale8);
  if (image.isNull()) return {};
  const std::int32_t* const q = quant[quant_index];
  // Lines are padded to four bytes, so a width of 10 has a stride of 12.
  const qsizetype stride = image.bytesPerLine();
  std::uint8_t* const pixels = image.bits();
  // Each block sends its mean as a difference from the block before, so this outlives the blocks:
  // differences 5 and -2 give 5 and 3.
  std::int64_t predictor = 0;
  for (int block_row = 0; block_row * 8 < height; ++block_row) {
    for (int block_column = 0; block_column * 8 < width; ++block_column) {
      std::int64_t coefficients[64] = {};
      const std::optional<int> dc_size = Decode(reader, *dc_table);
      if (!dc_size || *dc_size > 11) return {};
      predictor += Extend(reader.Bits(*dc_size), *dc_size);
      coefficients[0] = predictor * q[0];
      bool flat = true;
      for (int k = 1; k < 64;) {
        const std::optional<int> run_size = Decode(reader, *ac_table);
        if (!run_size) return {};
        // High half: zeros to skip; low half: bits of the next coefficient. At k = 1, 0x23 skips
        // two, reads 3 bits for k = 3, which is place 16 in row order, and goes on at k = 4.
        const int run = *run_size >> 4;
        const int size = *run_size & 15;
        if (size == 0) {
          // A run of 15 without a value means sixteen zeros.
          if (run != 15) break;  // the rest of the block is zero
          k += 16;
          continue;
        }
        k += run;
        // The run comes from the data and could lead past the block, so it is checked before
        // kNatural is indexed.
        if (k > 63) return {};
        coefficients[kNatural[k]] =
            std::int64_t{Extend(reader.Bits(size), size)} * q[kNatural[k]];
        flat = flat && coefficients[kNatural[k]] == 0;
        ++k;
      }
      std::uint8_t* const block = pixels + qsizetype{block_row} * 8 * stride +
                                  qsizetype{block_column} * 8;
      // Blocks at the right and bottom edges are decoded whole, to keep the bit stream in step,
      // but stored in part: at a width of 10 the second block writes 2 columns.
      const int columns = std::min(8, width - block_column * 8);
      const int rows = std::min(8, height - block_row * 8);
      // For a mean coefficient of 80 the level is 80 / 8 + 128 = 138.
      if (flat) {
        // Most of a line drawing: the transform of the mean alone, which
        // is what both passes give for it.
        const std::uint8_t level = RangeLimit(Descale(
            coefficients[0] * 4 << kConstBits, kConstBits + kPass1Bits + 3));
        for (int row = 0; row < rows; ++row)
          std::fill_n(block + row * stride, columns, level);
      } else {
        InverseDct(coefficients, block, stride, columns, rows);
      }
    }
  }
  image.setDotsPerMeterX(dots_per_metre_x);
  image.setDotsPerMeterY(dots_per_metre_y);
  return image;
}
