// State of one report window that the printed map reads while pages are
// produced: the run's filter flags and captions, the issue-date switch and
// the chosen line, date and situation. The window owns it; the layout reads
// it through a reference, so every production sees the values of its run.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>

namespace report {

struct MapaState
{
    bool ImprimiDataEmissao = false;
    int16_t filtrarProcedencia = 0;
    int16_t filtrarLote = 0;
    int16_t filtrarCamara = 0;
    int16_t filtrarIdade = 0;
    QString listaProcedenciaFiltro;
    QString listaLoteFiltro;
    QString listaCamaraFiltro;
    QString listaIdadeFiltro;

    // Parameters of the run, as the window's controls held them.
    double idLinhaProducao = 0; // key value of the line list
    QDate dataAbate; // null when the date edit is empty
    int situacao = 2; // item index of rgSituacao

    // The run's age list, kept so that every production's anomaly query sees
    // it even though key 6 of CLAUSULA_IN also carries the anomaly tally.
    QList<int32_t> idadesDaExecucao;
};

} // namespace report
