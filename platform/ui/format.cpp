// Number and time-span texts, label markup and tween curves.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/ui.h"

namespace dm::ui {

namespace format {

std::string Number(double value, std::string_view fmt) {
  if (!std::isfinite(value))
    return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  if (fmt.empty()) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<float>(value));
    return std::string(buf, res.ptr);
  }
  // Split the pattern at the point: '0' is a digit always written, '#' one written when needed.
  size_t point = fmt.find('.');
  std::string_view whole = fmt.substr(0, point);
  std::string_view frac =
      point == std::string_view::npos ? std::string_view{} : fmt.substr(point + 1);
  int minInt = 0;
  for (char c : whole)
    if (c == '0') ++minInt;
  int minFrac = 0, maxFrac = 0;
  for (char c : frac) {
    if (c == '0')
      minFrac = ++maxFrac;
    else if (c == '#')
      ++maxFrac;
  }
  // Halves go away from zero, as the game's texts always showed them.
  long double scale = std::pow(10.0L, maxFrac);
  long double scaled = std::round(std::fabs(static_cast<long double>(value)) * scale);
  bool negative = value < 0 && scaled != 0;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*Lf", maxFrac, scaled / scale);
  std::string digits = buf;
  std::string intPart = digits, fracPart;
  if (auto p = digits.find('.'); p != std::string::npos) {
    intPart = digits.substr(0, p);
    fracPart = digits.substr(p + 1);
  }
  while (static_cast<int>(fracPart.size()) > minFrac && !fracPart.empty() && fracPart.back() == '0')
    fracPart.pop_back();
  if (intPart == "0" && minInt == 0) intPart.clear();
  while (static_cast<int>(intPart.size()) < minInt) intPart.insert(intPart.begin(), '0');
  std::string out = negative ? "-" : "";
  out += intPart;
  if (!fracPart.empty()) out += "." + fracPart;
  if (out.empty() || out == "-") out = "0";
  return out;
}

std::string TimeSpan(double seconds, std::string_view fmt) {
  if (!std::isfinite(seconds)) seconds = 0;
  // Beyond about 29,000 years the ticks would not fit; such a span reads as that limit.
  seconds = std::clamp(seconds, -9.0e11, 9.0e11);
  // Whole ticks of 100 ns, as the clock texts count them.
  long long ticks = static_cast<long long>(std::fabs(seconds) * 1e7);
  long long totalSeconds = ticks / 10000000LL;
  long long part[5] = {totalSeconds / 86400, (totalSeconds / 3600) % 24, (totalSeconds / 60) % 60,
                       totalSeconds % 60, ticks % 10000000LL};
  std::string out;
  for (size_t i = 0; i < fmt.size();) {
    char c = fmt[i];
    if (c == '\\' && i + 1 < fmt.size()) {
      out += fmt[i + 1];
      i += 2;
      continue;
    }
    size_t n = 1;
    while (i + n < fmt.size() && fmt[i + n] == c) ++n;
    char buf[32];
    auto put = [&](long long v, size_t width) {
      std::snprintf(buf, sizeof buf, "%0*lld", static_cast<int>(width), v);
      out += buf;
    };
    switch (c) {
      case 'd':
        put(part[0], n);
        break;
      case 'h':
        put(part[1], std::min<size_t>(n, 2));
        break;
      case 'm':
        put(part[2], std::min<size_t>(n, 2));
        break;
      case 's':
        put(part[3], std::min<size_t>(n, 2));
        break;
      case 'f': {
        size_t w = std::min<size_t>(n, 7);
        long long div = 1;
        for (size_t k = w; k < 7; ++k) div *= 10;
        put(part[4] / div, w);
        break;
      }
      default:
        out.append(n, c);
        break;
    }
    i += n;
  }
  return out;
}

}  // namespace format

std::string Bold(std::string_view text) {
  return "[b]" + std::string(text) + "[/b]";
}

namespace {
bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Length of the markup tag starting at s[i] ('['), or 0 when it is plain text.
size_t TagLength(std::string_view s, size_t i) {
  static constexpr std::string_view kTags[] = {"[b]", "[/b]", "[i]", "[/i]", "[u]", "[/u]",
                                               "[s]", "[/s]", "[-]", "[c]",  "[/c]"};
  for (auto t : kTags)
    if (s.substr(i, t.size()) == t) return t.size();
  for (size_t n : {6u, 8u}) {
    if (i + n + 1 >= s.size() || s[i + n + 1] != ']') continue;
    bool hex = true;
    for (size_t k = 1; k <= n; ++k) hex = hex && IsHex(s[i + k]);
    if (hex) return n + 2;
  }
  return 0;
}
}  // namespace

std::string StripMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text.substr(i, 2) == "[[") {
      out += '[';
      i += 2;
      continue;
    }
    if (text[i] == '[') {
      if (size_t n = TagLength(text, i)) {
        i += n;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == '[') out += '[';
  }
  return out;
}

Curve::Curve(std::vector<std::pair<float, float>> keys) : keys_(std::move(keys)) {
  if (keys_.empty()) keys_ = {{0.0f, 0.0f}, {1.0f, 1.0f}};
  std::sort(keys_.begin(), keys_.end());
}

Curve Curve::Linear() {
  return Curve();
}

Curve Curve::EaseInOut() {
  std::vector<std::pair<float, float>> k;
  for (int i = 0; i <= 16; ++i) {
    float t = i / 16.0f;
    k.emplace_back(t, t * t * (3 - 2 * t));
  }
  return Curve(std::move(k));
}

float Curve::Evaluate(float t) const {
  if (t <= keys_.front().first) return keys_.front().second;
  if (t >= keys_.back().first) return keys_.back().second;
  for (size_t i = 1; i < keys_.size(); ++i) {
    auto [t1, v1] = keys_[i];
    if (t <= t1) {
      auto [t0, v0] = keys_[i - 1];
      float span = t1 - t0;
      return span <= 0 ? v1 : v0 + (v1 - v0) * (t - t0) / span;
    }
  }
  return keys_.back().second;
}

Gradient::Gradient(std::vector<std::pair<float, Color>> keys) : keys_(std::move(keys)) {
  if (keys_.empty()) keys_ = {{0.0f, Color::White()}, {1.0f, Color::White()}};
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

Color Gradient::Evaluate(float t) const {
  if (!(t > keys_.front().first)) return keys_.front().second;
  if (t >= keys_.back().first) return keys_.back().second;
  for (size_t i = 1; i < keys_.size(); ++i)
    if (t <= keys_[i].first) {
      float span = keys_[i].first - keys_[i - 1].first;
      float k = span <= 0 ? 1.0f : (t - keys_[i - 1].first) / span;
      return Color::Lerp(keys_[i - 1].second, keys_[i].second, k);
    }
  return keys_.back().second;
}

}  // namespace dm::ui
