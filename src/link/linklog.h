// The link's logging category, "qm27.link": where received bytes are dropped or ignored, and port
// errors that do not lose the port. Off by default; QT_LOGGING_RULES="qm27.link.debug=true" turns it on.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)
