#pragma once
// A chain of branches on one fleet, as the benchmark's office plans it: each car has a home
// branch and goes out where it stands; most come back where they went out, some are returned at
// another branch (agreed one-way, or elsewhere than agreed), and a car left away from home is
// driven back by a transfer when the gap before its next contract allows. The car's branch
// therefore follows its contracts and transfers one after the other, and where it stands at the
// office's moment is what 车辆网点 keeps.
#include "office_plan.h"

#include <QDateTime>
#include <QString>
#include <random>
#include <vector>

class RowSink;

class ChainPlan
{
public:
    ChainPlan(int branches, int vehicles, std::mt19937& rng);

    int branches() const { return m_branches; }
    int homeOf(int vehicle) const { return vehicle % m_branches; }
    // Where the car stands at the office's moment (its pick-up branch while it is out).
    int currentOf(int vehicle) const { return m_current[static_cast<size_t>(vehicle)]; }
    // The one-way fee of the pair, 0 within one branch.
    double fee(int from, int to) const;
    QString name(int branch) const;
    // The workstation of a branch's counter, as its log rows name it.
    QString workstation(int branch) const;

    // Walks every car's contracts (sorted by start) in time order: gives each its branches and
    // fee and plans the transfers between them; then a few transfers under way at nowAt.
    void assign(std::vector<Planned>& contracts, qint64 nowAt);

    // The chain's tables, each in the order the database's links want them: the branches first,
    // then each car's branches, the fee table; after the contracts their terms' branches, and the
    // transfers. first is the moment the ten years start.
    void writeBranches(RowSink& sink) const;
    void writeVehicleBranches(RowSink& sink) const;
    void writeFees(RowSink& sink) const;
    void writeTerms(RowSink& sink, const std::vector<Planned>& contracts) const;
    void writeTransfers(RowSink& sink, const QDateTime& first) const;

    // The rules of the chain's own tables (合同条款, 车辆网点, 调车记录) replay a counter's
    // work one step at a time: a transfer is stored 在途 and then arrives, a return moves the
    // car. Ten years loaded table by table cannot pass through them, so they are taken away for
    // the load and made again from the schema description after it, in the same transaction;
    // --verify-office (chain_check.h) and `carrental-db check` then prove that the rows keep them.
    static void setRulesAside(RowSink& sink);
    static void putRulesBack(RowSink& sink);

    struct Transfer
    {
        int vehicle = 0;
        short from = 0, to = 0;
        qint64 depart = 0, arrive = -1; // arrive: -1 for a cancelled one
        char state = 'A';               // A 已到达, C 已取消, T 在途 (arrive: when it is expected)
    };
    const std::vector<Transfer>& transfers() const { return m_transfers; }

private:
    int otherThan(int branch);
    // A transfer home in the gap between from and until when it fits; true when the car moved.
    bool driveHome(int vehicle, int& at, qint64 from, qint64 until);

    int m_branches;
    std::mt19937& m_rng;
    std::vector<int> m_current;
    std::vector<Transfer> m_transfers;
};
