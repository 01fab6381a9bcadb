// The 23 constant message tables, one file each (MessageTable<Language>.cpp).
#pragma once

#include "catalog/MessageTable.h"

extern const MessageTable messageTableEnglish;
extern const MessageTable messageTableJapanese;
extern const MessageTable messageTableCzech;
extern const MessageTable messageTableHungarian;
extern const MessageTable messageTableTurkish;
extern const MessageTable messageTableSimplifiedChinese;
extern const MessageTable messageTableTraditionalChinese;
extern const MessageTable messageTableKorean;
extern const MessageTable messageTableFrench;
extern const MessageTable messageTableGerman;
extern const MessageTable messageTableItalian;
extern const MessageTable messageTableSpanish;
extern const MessageTable messageTablePortuguese;
extern const MessageTable messageTableDutch;
extern const MessageTable messageTableDanish;
extern const MessageTable messageTableNorwegian;
extern const MessageTable messageTableSwedish;
extern const MessageTable messageTableFinnish;
extern const MessageTable messageTablePolish;
extern const MessageTable messageTableBrazilian;
extern const MessageTable messageTableCatalan;
extern const MessageTable messageTableGreek;
extern const MessageTable messageTableRussian;
