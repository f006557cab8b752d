/*
 * Copies the options into a Request, settling what one option implies for another, and fails on a
 * character set no decoder opens or a category the archive cannot hold. The character set comes
 * first, because it decides whether the category is converted.
 */
#include "run/request.hpp"

#include "archive/writer.hpp"
#include "csv/decode.hpp"
#include "run/failure.hpp"

namespace run {

Request make_request(const Options& o) {
  Request r;
  r.rules.kind = o.vcard      ? convert::Kind::VCard
                 : o.standard ? convert::Kind::Standard
                              : convert::Kind::Plain;
  r.rules.header = o.header || o.vcard;
  r.rules.sep = o.sep.value_or(',');
  r.rules.sep_given = o.sep.has_value();
  r.rules.keep_rest = o.keep_rest;
  r.rules.page = o.page;
  r.rules.find_sep = o.finding;
  r.find_charset = o.finding;
  r.find_dialect = o.finding;
  r.charset = o.charset;
  // Set before r.charset is tested below, so that with -V alone the category too is taken as
  // UTF-8.
  if (o.vcard && !o.charset && !o.finding) r.charset = "UTF-8";
  r.threads = o.threads;
  r.spacing = o.spacing;
  if (r.charset) {
    // Opened once to know the set is read; the run opens its own.
    csv::NoDecoder why{};
    if (!csv::open_decoder(*r.charset, *o.page, why)) {
      if (why == csv::NoDecoder::OutOfMemory) fail(ErrorKind::OutOfMemory);
      fail(Error{.kind = ErrorKind::UnknownCharset, .charset = *r.charset});
    }
  }
  r.category = o.category;
  if (o.category && (r.charset || o.finding)) {
    std::string in_page;
    if (!csv::utf8_to_code_page(*o.category, *o.page, in_page)) fail(ErrorKind::CategoryNotUtf8);
    r.category = std::move(in_page);
  }
  // Measured after conversion, as stored: a letter of two bytes in UTF-8 may take one in the code
  // page.
  if (r.category && r.category->size() > archive::kMaxString) fail(ErrorKind::CategoryTooLong);
  return r;
}

}  // namespace run
