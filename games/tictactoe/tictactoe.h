// Krizic kruzic: the rules, the choice of signs and a two-player match.
#pragma once

void PRAVILA();
void ODABIR_IGRACA(char& A, char& B);
void POZICIJA_ZNAKA_U_POLJU(char& A, char& B);
