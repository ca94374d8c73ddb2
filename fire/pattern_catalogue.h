// The fire patterns of the catalogue, one per number; the table in pattern_table.cpp lists them.
#pragma once

// Only references are passed, so this forward declaration is enough.
class ENEMY_BODY;

// Aimed shots and fans (patterns_aimed.cpp)
void Pattern0(ENEMY_BODY& enemy);
// The groups follow the kind of fire, not the number. Together they declare each number from 0 to
// 80 once: 81 patterns, matching FIRE_PATTERN_COUNT. pattern_table.cpp places PatternN at index N.
void Pattern1(ENEMY_BODY& enemy);
void Pattern2(ENEMY_BODY& enemy);
void Pattern5(ENEMY_BODY& enemy);
void Pattern10(ENEMY_BODY& enemy);
void Pattern21(ENEMY_BODY& enemy);
void Pattern23(ENEMY_BODY& enemy);
void Pattern24(ENEMY_BODY& enemy);
void Pattern25(ENEMY_BODY& enemy);
void Pattern26(ENEMY_BODY& enemy);
void Pattern63(ENEMY_BODY& enemy);
void Pattern64(ENEMY_BODY& enemy);
void Pattern65(ENEMY_BODY& enemy);

// Random volleys (patterns_scatter.cpp)
void Pattern3(ENEMY_BODY& enemy);
// Random fire is not confined to this group: Pattern21 in the aimed group also draws a random
// offset.
void Pattern9(ENEMY_BODY& enemy);
void Pattern11(ENEMY_BODY& enemy);
void Pattern12(ENEMY_BODY& enemy);
void Pattern20(ENEMY_BODY& enemy);
void Pattern22(ENEMY_BODY& enemy);
void Pattern27(ENEMY_BODY& enemy);
void Pattern29(ENEMY_BODY& enemy);
void Pattern30(ENEMY_BODY& enemy);
void Pattern57(ENEMY_BODY& enemy);
void Pattern77(ENEMY_BODY& enemy);
void Pattern78(ENEMY_BODY& enemy);

// Rings, spirals and guns that ignore the player (patterns_rings.cpp)
void Pattern4(ENEMY_BODY& enemy);
// Fans around the aim, such as Pattern5, 24 and 26, belong to the aimed group, not here.
void Pattern7(ENEMY_BODY& enemy);
void Pattern8(ENEMY_BODY& enemy);
void Pattern28(ENEMY_BODY& enemy);
void Pattern31(ENEMY_BODY& enemy);
void Pattern32(ENEMY_BODY& enemy);
void Pattern56(ENEMY_BODY& enemy);
void Pattern72(ENEMY_BODY& enemy);
void Pattern73(ENEMY_BODY& enemy);
void Pattern74(ENEMY_BODY& enemy);
void Pattern76(ENEMY_BODY& enemy);

// Rolling bullets (patterns_roll.cpp)
void Pattern33(ENEMY_BODY& enemy);
// Patterns 33 to 44 form one unbroken run. The rolling class they are named for circles a centre
// that travels in a straight line.
void Pattern34(ENEMY_BODY& enemy);
void Pattern35(ENEMY_BODY& enemy);
void Pattern36(ENEMY_BODY& enemy);
void Pattern37(ENEMY_BODY& enemy);
void Pattern38(ENEMY_BODY& enemy);
void Pattern39(ENEMY_BODY& enemy);
void Pattern40(ENEMY_BODY& enemy);
void Pattern41(ENEMY_BODY& enemy);
void Pattern42(ENEMY_BODY& enemy);
void Pattern43(ENEMY_BODY& enemy);
void Pattern44(ENEMY_BODY& enemy);

// Sine-wave bullets (patterns_sine.cpp)
void Pattern45(ENEMY_BODY& enemy);
// Patterns 45 to 55 likewise form one unbroken run.
void Pattern46(ENEMY_BODY& enemy);
void Pattern47(ENEMY_BODY& enemy);
void Pattern48(ENEMY_BODY& enemy);
void Pattern49(ENEMY_BODY& enemy);
void Pattern50(ENEMY_BODY& enemy);
void Pattern51(ENEMY_BODY& enemy);
void Pattern52(ENEMY_BODY& enemy);
void Pattern53(ENEMY_BODY& enemy);
void Pattern54(ENEMY_BODY& enemy);
void Pattern55(ENEMY_BODY& enemy);

// Braking, curving and accelerating bullets (patterns_changing.cpp)
void Pattern58(ENEMY_BODY& enemy);
void Pattern59(ENEMY_BODY& enemy);
void Pattern60(ENEMY_BODY& enemy);
void Pattern61(ENEMY_BODY& enemy);
void Pattern62(ENEMY_BODY& enemy);
void Pattern66(ENEMY_BODY& enemy);
// Pattern80 is the highest number. Table entries from 81 on are FireNothing.
void Pattern80(ENEMY_BODY& enemy);

// Sub-emitters (patterns_subs.cpp)
void Pattern6(ENEMY_BODY& enemy);
// This group mixes an unbroken run, 13 to 19, with scattered lower and later numbers.
void Pattern13(ENEMY_BODY& enemy);
void Pattern14(ENEMY_BODY& enemy);
void Pattern15(ENEMY_BODY& enemy);
void Pattern16(ENEMY_BODY& enemy);
void Pattern17(ENEMY_BODY& enemy);
void Pattern18(ENEMY_BODY& enemy);
void Pattern19(ENEMY_BODY& enemy);
void Pattern67(ENEMY_BODY& enemy);
void Pattern68(ENEMY_BODY& enemy);
void Pattern69(ENEMY_BODY& enemy);
void Pattern70(ENEMY_BODY& enemy);
void Pattern71(ENEMY_BODY& enemy);
void Pattern75(ENEMY_BODY& enemy);
void Pattern79(ENEMY_BODY& enemy);
