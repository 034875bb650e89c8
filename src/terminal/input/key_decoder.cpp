// The key decoder: the tokenizer's sequences through the key table.
#include "key_decoder.h"

#include "charset.h"

namespace kesmir {

void KeyDecoder::Attach(const TerminalRecord& record) {
  record_ = &record;
  table_ = KeyTable::ForTerminal(record.facts);
  // Comes after the table is built, since the table decides this setting.
  tokenizer_.set_mouse_reports(table_.MouseReports());
  // A single-byte locale (ISO-8859-1 ...) sends its letters as one byte
  // each; UTF-8, and any set that cannot be read byte by byte, as UTF-8.
  tokenizer_.set_single_byte(record.facts.utf8 ? std::nullopt
                                               : SingleByteCharset(record.facts.codeset));
}

void KeyDecoder::set_controls(const TtyControls& controls) {
  controls_ = controls;
  tokenizer_.set_urgent({controls.intr, controls.susp, controls.quit});
}

// Pulled afresh before every Feed, Tick and Deadline, because the record changes between calls as
// answers are taken or expire. With no record attached, no answer is awaited.
void KeyDecoder::ReadRecord() {
  tokenizer_.set_reply_outstanding(record_ != nullptr && record_->AnswerMayCome());
}

// Not const: the wait is refreshed first, so the time given fits the record as it stands now.
std::optional<std::int64_t> KeyDecoder::Deadline() {
  ReadRecord();
  return tokenizer_.Deadline();
}

void KeyDecoder::Translate(std::vector<InputEvent>& keys, std::vector<TerminalEvent>& events) {
  // The record is only read here. An answer goes out through `events`, so later tokens of the same
  // batch still meet the record without it.
  const KeyTable::Context context{controls_, record_};
  for (const Token& token : tokens_) table_.Translate(token, context, keys, events);
  // Emptied so that no token is translated twice; the vector keeps its capacity for the next read.
  tokens_.clear();
}

void KeyDecoder::Feed(const std::uint8_t* data, std::size_t size, std::int64_t now_ms,
                      std::vector<InputEvent>& keys, std::vector<TerminalEvent>& events) {
  ReadRecord();
  tokenizer_.Feed(data, size, now_ms, tokens_);
  Translate(keys, events);
}

void KeyDecoder::Feed(const std::uint8_t* data, std::size_t size, std::int64_t now_ms,
                      std::vector<InputEvent>& keys) {
  // Answers decoded here are lost to the caller, while the keys come out the same.
  std::vector<TerminalEvent> dropped;
  Feed(data, size, now_ms, keys, dropped);
}

void KeyDecoder::Tick(std::int64_t now_ms, std::vector<InputEvent>& keys,
                      std::vector<TerminalEvent>& events) {
  ReadRecord();
  tokenizer_.Tick(now_ms, tokens_);
  Translate(keys, events);
}

void KeyDecoder::Tick(std::int64_t now_ms, std::vector<InputEvent>& keys) {
  std::vector<TerminalEvent> dropped;
  Tick(now_ms, keys, dropped);
}

}  // namespace kesmir
