// A picture of the solved case (CASE.SVG): |V| of every bus against the
// 0.95 and 1.05 p.u. limits, the MVA of every link, and the convergence of
// both iterations on a log scale. Plain SVG 1.1: no script, no external font
// or file, so any viewer shows it as it is.
#pragma once

#include <string>

#include "network/large_network.h"
#include "network/network.h"
#include "report/run_stamp.h"

namespace tevo {

// Every bus bar is a rect of class "bus-bar", every link bar one of class
// "link-bar"; a value that is not finite gets no bar. Beyond a bus or link
// per pixel column, the columns are rects of class "bus-range" and
// "link-range" instead, and only the swing bus keeps its bar. The run's stamp
// is the picture's metadata ("run 1994-03-07T09:05:02 0123456789abcdef").
// Of either set of tables.
std::string SvgPicture(const Network& net, const RunStamp& stamp);
std::string SvgPicture(const LargeNetwork& net, const RunStamp& stamp);

}  // namespace tevo
