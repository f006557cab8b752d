#include "run/reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace run {

Reader Reader::counting(Source& src, csv::Decoder* decoder, bool guessing_utf8) {
  Reader in;
  in.src_ = &src;
  in.fd_ = src.fd;
  in.sequential_ = true;
  in.counting_ = true;
  in.replay_ = src.copied;
  in.decoder_ = decoder;
  in.guessing_utf8_ = guessing_utf8;
  if (decoder) in.raw_.resize(kInputBuffer);
  return in;
}

Reader Reader::stretch(csv::Decoder* decoder) {
  Reader in;
  in.decoder_ = decoder;
  if (decoder) in.raw_.resize(kInputBuffer);
  return in;
}

Reader Reader::none() {
  Reader in;
  in.frame_ = AlignedBytes(0, 1);
  return in;
}

Reader Reader::chunk(const Source& src, std::uint64_t from, std::uint64_t to, AlignedBytes frame,
                     AlignedBytes raw, csv::Decoder* decoder, const Reader& model) {
  Reader in;
  in.frame_ = std::move(frame);
  in.decoder_ = decoder;
  if (decoder) in.raw_ = std::move(raw);
  in.start(src, from, to);
  in.counting_ = true;
  in.guessing_utf8_ = model.guessing_utf8_;
  in.first_bytes_ = model.first_bytes_;
  return in;
}

void Reader::start(const Source& src, std::uint64_t from, std::uint64_t to) {
  src_ = &src;
  fd_ = src.copy >= 0 ? src.copy : src.fd;
  sequential_ = false;
  counting_ = false;
  pos_ = from;
  limit_ = to;
  beg_ = end_ = 0;
  eof_ = false;
  raw_beg_ = raw_end_ = 0;
  raw_eof_ = false;
  invalid_ = false;
  wanted_ = kNoOffset;
  hash_.take();
}

void Reader::read_on_to(std::uint64_t to) {
  limit_ = to;
  eof_ = raw_eof_ = false;
}

// What the copy of an input read only once holds is read from it again.
std::size_t Reader::replayed(char* to, std::size_t room) {
  room = static_cast<std::size_t>(std::min<std::uint64_t>(room, replay_ - pos_));
  const std::size_t n = read_at(*src_, src_->copy, to, room, pos_);
  if (n == 0) fail_reading(*src_);  // the copy is shorter than it was
  return n;
}

// Reads into `to`, keeping a copy if the input cannot be read again;
// returns how many bytes came, 0 at the end.
std::size_t Reader::read_some(char* to, std::size_t room) {
  std::size_t n;
  if (!sequential_)
    n = read_at(*src_, fd_, to,
                static_cast<std::size_t>(std::min<std::uint64_t>(room, limit_ - pos_)),
                start_of(*src_) + pos_);
  else if (pos_ < replay_)
    n = replayed(to, room);
  else if (src_->copied_all)
    n = 0;
  else
    n = read_on(*src_, to, room);
  if (!counting_) hash_.add(to, n);
  if (first_bytes_.size() < 4 && pos_ == first_bytes_.size())
    first_bytes_.append(to, std::min<std::size_t>(n, 4 - first_bytes_.size()));
  pos_ += n;
  return n;
}

// Hashes what the counting pass has taken and not yet hashed: its data
// before beg, or with a decoder, its undecoded input before raw_beg.
void Reader::hash_taken(bool all) {
  const char* base = decoder_ ? raw_.data() : frame_.data();
  const std::size_t upto = decoder_ ? (all ? raw_end_ : raw_beg_) : (all ? end_ : beg_);
  hash_.add(base + hashed_, upto - hashed_);
  hashed_ = upto;
}

// The next line feed of the undecoded input to look at for a candidate:
// its index in raw, or npos. A line feed is one code unit, at a multiple of
// its size from the start.
std::size_t Reader::raw_line_feed() {
  const std::string_view unit = csv::line_feed_unit(*decoder_);
  if (wanted_ == kNoOffset || unit.empty()) return std::string_view::npos;
  const std::uint64_t from = std::max(wanted_, searched_);
  const std::uint64_t first = raw_offset(raw_beg_);
  std::uint64_t at = std::max(from, first);
  at += (unit.size() - at % unit.size()) % unit.size();
  const std::string_view raw(raw_.data(), raw_end_);
  for (std::size_t i = static_cast<std::size_t>(at - first) + raw_beg_;
       i + unit.size() <= raw.size();) {
    i = raw.find(unit, i);
    if (i == std::string_view::npos) break;
    if (raw_offset(i) % unit.size() == 0) {
      searched_ = raw_offset(i) + unit.size();
      return i;
    }
    ++i;
  }
  searched_ = std::max(searched_, raw_offset(raw_end_));
  return std::string_view::npos;
}

// Text that is no text of the set fails the run, unless the input is read
// as UTF-8 on a guess: then the reader ends there, not UTF-8 after all.
void Reader::stop_invalid() {
  if (!guessing_utf8_)
    fail(Error{.kind = ErrorKind::InvalidText,
               .path = src_->path,
               .breaks = line_base_ + csv::counts(*decoder_).line_feeds,
               .charset = *src_->charset});
  not_utf8_ = true;
  eof_ = raw_eof_ = true;
}

// Decodes more of the input into the buffer, reading more as needed. Where
// a candidate is wanted, decoding stops after a line feed, and if the
// decoder then holds nothing back, the data ends at a candidate.
void Reader::decode_more() {
  if (invalid_) return stop_invalid();
  for (;;) {
    const std::size_t lf = raw_line_feed();
    const std::size_t stop =
        lf == std::string_view::npos ? raw_end_ : lf + csv::line_feed_unit(*decoder_).size();
    const std::string_view raw(raw_.data() + raw_beg_, stop - raw_beg_);
    const csv::Decoded d = csv::decode(*decoder_, raw, raw_eof_ && stop == raw_end_,
                                       frame_.data() + end_, kInputBuffer - end_);
    raw_beg_ += d.used;
    end_ += d.made;
    if (d.invalid) {
      // The text before the invalid bytes is read first: whatever is wrong
      // there is found first, as a reader of any stretch finds it.
      invalid_ = true;
      if (end_ > beg_) return;
      return stop_invalid();
    }
    if (lf != std::string_view::npos && d.made > 0 && raw_beg_ == stop &&
        csv::holds_nothing(*decoder_) && end_ > 0 && frame_.data()[end_ - 1] == '\n')
      decoded_ = Candidate{end_, raw_offset(raw_beg_), csv::counts(*decoder_).line_feeds};
    if (d.made > 0) return;
    if (raw_eof_) {
      eof_ = true;
      return;
    }
    if (counting_) hash_taken();
    std::memmove(raw_.data(), raw_.data() + raw_beg_, raw_end_ - raw_beg_);
    raw_end_ -= raw_beg_;
    raw_beg_ = 0;
    hashed_ = 0;
    // The decoder leaves at most one character's bytes behind, so there is room.
    const std::size_t got = read_some(raw_.data() + raw_end_, raw_.size() - raw_end_);
    if (got == 0) raw_eof_ = true;
    raw_end_ += got;
    // The counting pass looks for line feeds in the byte order of the input.
    if (sequential_ && (first_bytes_.size() >= 4 || raw_eof_))
      csv::take_byte_order(*decoder_, first_bytes_);
  }
}

std::uint64_t Reader::take_hash(bool all) {
  if (counting_) hash_taken(all);
  return hash_.take();
}

void Reader::hand_hash(Reader& to) {
  hash_taken();
  std::swap(hash_, to.hash_);
  to.hashed_ = to.beg_;
}

AlignedBytes Reader::release_frame() {
  decoder_ = nullptr;
  return std::exchange(frame_, AlignedBytes(0, 1));
}

AlignedBytes Reader::release_raw() { return std::exchange(raw_, AlignedBytes()); }

void Reader::rewind(Source& src) const {
  if (src.copy >= 0) {
    src.copied = std::max(src.copied, pos_);
    return;
  }
  if (::lseek(src.fd, src.start, SEEK_SET) < 0) fail_reading(src);
}

void Reader::refill() {
  decoded_.reset();  // a candidate not taken by now is passed over
  if (counting_ && !decoder_) hash_taken();
  std::memmove(frame_.data(), frame_.data() + beg_, end_ - beg_);
  end_ -= beg_;
  beg_ = 0;
  if (decoder_) return decode_more();
  if (counting_) hashed_ = 0;
  const std::size_t got = read_some(frame_.data() + end_, kInputBuffer - end_);
  if (got == 0) eof_ = true;
  end_ += got;
}

std::optional<Candidate> Reader::candidate() {
  if (decoder_) {
    // One within a header, read past meanwhile, is passed over.
    const std::optional<Candidate> c = std::exchange(decoded_, std::nullopt);
    return c && c->at >= beg_ ? c : std::nullopt;
  }
  if (wanted_ == kNoOffset) return std::nullopt;
  // data[i] lies at offset pos - (end - i).
  const std::uint64_t first = pos_ - (end_ - beg_);
  const std::uint64_t from = std::max({wanted_, searched_, first});
  searched_ = std::max(searched_, pos_);
  if (from >= pos_) return std::nullopt;
  const auto i = static_cast<std::size_t>(from - first) + beg_;
  const void* lf = std::memchr(frame_.data() + i, '\n', end_ - i);
  if (lf == nullptr) return std::nullopt;
  const auto at = static_cast<std::size_t>(static_cast<const char*>(lf) - frame_.data()) + 1;
  searched_ = pos_ - (end_ - at);
  return Candidate{at, searched_, 0};
}

}  // namespace run
