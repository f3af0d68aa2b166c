#pragma once
// The numbers of the texts in the string table (res/lang/*.rc), shared by the resource
// compiler and the code. The table is kept in blocks of 16: every language carries each
// block whole. Numbers from 4000 on are the same in every language (names and
// command-line forms) and stand once, in the neutral block.

// The tray icon and its menu.
#define IDS_TIP_PAUSED 100
#define IDS_MENU_SUPPORT 101
#define IDS_MENU_WEBSITE 102
#define IDS_MENU_START_AT_LOGON 103
#define IDS_MENU_SHORTCUT 104
#define IDS_MENU_PAUSE 105
#define IDS_MENU_EXIT 106
#define IDS_MENU_FULL_SCREEN 107
// The modifiers' names in a shortcut as shown.
#define IDS_KEY_WINDOWS 108
#define IDS_KEY_CTRL 109
#define IDS_KEY_ALT 110
#define IDS_KEY_SHIFT 111

// Balloons.
#define IDS_BALLOON_NOT_INSTALLED_TITLE 112
#define IDS_BALLOON_NOT_INSTALLED_TEXT 113
#define IDS_BALLOON_STARTING_TITLE 114
#define IDS_BALLOON_STARTING_TEXT 115
#define IDS_OPEN_FAILED_PALETTE 116
#define IDS_OPEN_FAILED_SUPPORT 117
#define IDS_OPEN_FAILED_WEBSITE 118
#define IDS_SHORTCUT_NOT_UNDERSTOOD 119

// Message boxes.
#define IDS_LOGON_THREAD_FAILED 120
#define IDS_STORE_SHORTCUT_FAILED 121
#define IDS_STORE_PROGRAMS_FAILED 122
#define IDS_SHORTCUT_STORED 123
#define IDS_PROGRAMS_STORED 124
#define IDS_NO_PROGRAM 125
#define IDS_DID_NOT_END 126
#define IDS_UNKNOWN_ERROR 127

// The logon task's outcomes.
#define IDS_LOGON_USER_UNKNOWN 128
#define IDS_LOGON_NOT_ASKED 129
#define IDS_LOGON_REMOVE_REFUSED 130
#define IDS_LOGON_UNSAFE_PLACE 131
#define IDS_LOGON_TASK_DESCRIPTION 132
#define IDS_LOGON_TASK_REFUSED 133
#define IDS_LOGON_ON 134
#define IDS_LOGON_WAS_NOT_ON 135
#define IDS_LOGON_NOT_OURS 136
#define IDS_LOGON_OFF 137
#define IDS_LOGON_NOTHING_STARTED 138
#define IDS_LOGON_START_REFUSED 139
#define IDS_LOGON_STARTED 140
#define IDS_LOGON_STARTED_ALL 141
#define IDS_LOGON_OFF_ALL 142
#define IDS_LOGON_NONE_OFF_ALL 143

// The usage text of --help, one entry each; app/Usage orders them.
#define IDS_USAGE_INTRO 145
#define IDS_USAGE_START_AT_LOGON 146
#define IDS_USAGE_USER 147
#define IDS_USAGE_ALL_USERS 148
#define IDS_USAGE_START_FROM_LOGON_TASK 149
#define IDS_USAGE_SHORTCUT 150
#define IDS_USAGE_IGNORED_NAMES 151
#define IDS_USAGE_FULL_SCREEN 154
#define IDS_USAGE_EXIT 155
#define IDS_USAGE_HELP 156
#define IDS_USAGE_QUIET 157

// What is wrong with the command line, a shortcut or a list of programs.
#define IDS_ARG_USER_NEEDS_SID 160
#define IDS_ARG_USER_SERVICE 161
#define IDS_ARG_USER_TWICE 162
#define IDS_ARG_SHORTCUT_NEEDS_KEYS 163
#define IDS_ARG_IGNORED_NEEDS_NAMES 164
#define IDS_ARG_LOGON_NEEDS_VALUE 165
#define IDS_ARG_LOGON_BAD_VALUE 166
#define IDS_ARG_UNKNOWN 167
#define IDS_ARG_SEVERAL 168
#define IDS_ARG_USER_ALONE 169
#define IDS_ARG_ALL_USERS_ALONE 170
#define IDS_ARG_USER_AND_ALL_USERS 171
#define IDS_SHORTCUT_EMPTY_PART 172
#define IDS_SHORTCUT_KEY_NOT_LAST 173
#define IDS_SHORTCUT_ENDS_IN_MODIFIER 174
#define IDS_SHORTCUT_TWICE 175
#define IDS_SHORTCUT_UNKNOWN_KEY 176
#define IDS_SHORTCUT_NEEDS_MODIFIER 177
#define IDS_SHORTCUT_SYSTEM_KEPT 178
#define IDS_IGNORED_NEEDS_NAMES 179
#define IDS_IGNORED_NOT_PLAIN 180
#define IDS_ARG_FULL_SCREEN_NEEDS_VALUE 181
#define IDS_ARG_FULL_SCREEN_BAD_VALUE 182
#define IDS_STORE_FULL_SCREEN_FAILED 183
#define IDS_FULL_SCREEN_LEFT_ALONE 184
#define IDS_FULL_SCREEN_TAKEN 185

// Errors and refusals that carry what the system or the rules found.
#define IDS_FAILED_CALL 186
#define IDS_LOGON_OTHER_DESKTOP_USER 187
#define IDS_LOGON_NOT_AN_ADMINISTRATOR 188
#define IDS_PLACE_UNREADABLE 189
#define IDS_PLACE_NO_ACCESS_LIST 190
#define IDS_PLACE_OWNED 191
#define IDS_PLACE_CHANGEABLE 192
#define IDS_PLACE_DELETABLE 193
#define IDS_PLACE_NETWORK_SHARE 194
#define IDS_PLACE_NOTHING_TO_CHECK 195

// Why a shortcut is refused, and what the command line, the menu and the balloons say.
#define IDS_SHORTCUT_PROGRAMS_OWN 260
#define IDS_SHORTCUT_MENU_KEY 261
#define IDS_SHORTCUT_SYSTEM_NAVIGATION 262
#define IDS_PROGRAMS_TAKEN_AS_EXE 263
// The usage: the heading of the installers' forms, and where a bad argument's box sends.
#define IDS_USAGE_FOR_INSTALLERS 264
#define IDS_ARG_SEE_HELP 265
// The tray menu's default item.
#define IDS_MENU_OPEN 266

// The same in every language.
#define IDS_APP_NAME 4000
