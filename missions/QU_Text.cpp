/*
 * The empty Start skips QuestUI's pause and timed removal; Awake's item lookup is inherited.
 */
#include "missions/QU_Text.h"

#include "platform/ui/Text.h"

TW_COMPONENT(QU_Text, QuestUI)
