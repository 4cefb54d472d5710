// SPDX-FileCopyrightText: 2026 The Vortan developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace vortan::platform {

// The file and topic id of a JumpID("file","id") macro (also JI, any case, spaces allowed around
// the parts; both ids trimmed). An empty file means the current help file, an empty id the current
// topic. Nothing for any other text.
std::optional<std::pair<QString, QString>> ParseJumpId(const QString& macro);

// The rich text a topic shows in a pop-up: its first heading (in bold) and the first two non-empty
// paragraphs under it (none from the next heading on), without the page's head, scripts, styles, images or links. A
// page with neither headings nor paragraphs gives its whole body. Help pages are written so that their first paragraph
// stands alone.
QString PopupHtml(const QString& page);

} // namespace vortan::platform
