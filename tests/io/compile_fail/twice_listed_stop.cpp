// A byte listed twice in a table of stop bytes: with two kinds, or the
// same kind twice, read_line would act on the first alone, so the table
// does not build.
#include "io/line_scan.hpp"

constexpr line_scan::StopByte stops[] = {{characters::cr, line_scan::StopKind::endsLine},
                                         {characters::lf, line_scan::StopKind::dropped},
                                         {characters::cr, line_scan::StopKind::endsInput}};
constexpr auto stopsRun = line_scan::stops_of(stops);
