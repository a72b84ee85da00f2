#pragma once
// Two print documents compared page by page, as the tests read pages: the placed texts, rows
// and pictures, and each page painted to an image.

#include "platform/document/PrintDocument.h"

namespace vrm::test {

// Adds a test failure for each page where the two documents differ (and where their page
// counts do). Pages are painted at `dpi`.
void expectSamePages(const PrintDocument& expected, const PrintDocument& actual, double dpi = 60);

}  // namespace vrm::test
