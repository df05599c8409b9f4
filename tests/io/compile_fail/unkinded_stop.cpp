// A stop byte given no kind: read_line would not know what to do with it,
// so a table of stop bytes that holds one does not build.
#include "io/line_scan.hpp"

constexpr line_scan::StopByte stops[] = {{characters::cr, line_scan::StopKind::endsLine}, {'\x1B'}};
constexpr auto stopsRun = line_scan::stops_of(stops);
