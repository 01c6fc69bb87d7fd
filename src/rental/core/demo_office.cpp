// A believable small office for trying the program: insurers, dealers, garage places, member
// types, twenty vehicles in all three states, thirty customers with their licences, the cars'
// papers, and open and returned contracts that agree with the vehicles' states. Every contract
// is rented out, and every returned one settled, through the counter's own actions at the
// moment it happened, by the office's administrator: each has its kept terms and its rows in
// the action log, as one the counter made would. Then the standing a counter meets: a banned
// customer, a licence and a car's inspection due soon.
#include "rental/core/demo_office.h"

#include "common/utilities.h"
#include "data/contract_terms_table.h"
#include "data/db_error.h"
#include "data/schema_names.h"
#include "data/session.h"
#include "rental/core/contract_actions.h"
#include "rental/core/demo_counter.h"
#include "rental/core/fee_computation.h"
#include "rental/core/fee_lookup.h"
#include "rental/core/paper_documents.h"
#include "rental/core/settlement.h"

#include <QStringList>

namespace {

struct Vehicle
{
    const char* plate;
    const char* type;
    const char* name;
    const char* colour;
    double deposit, daily, weekend, weekly, monthly, overtime;
};

const Vehicle kVehicles[] = {
    {"京A12345", "轿车", "大众帕萨特", "黑色", 5000, 260, 320, 1500, 5200, 40},
    {"京A23456", "轿车", "丰田凯美瑞", "白色", 5000, 280, 340, 1600, 5600, 40},
    {"京A34567", "轿车", "本田雅阁", "银色", 5000, 270, 330, 1550, 5400, 40},
    {"京B45678", "SUV", "日产奇骏", "灰色", 6000, 320, 380, 1850, 6400, 50},
    {"京B56789", "SUV", "丰田汉兰达", "黑色", 8000, 420, 500, 2400, 8400, 60},
    {"京B67890", "MPV", "别克GL8", "香槟色", 8000, 450, 520, 2600, 9000, 60},
    {"京C11223", "轿车", "比亚迪汉", "红色", 6000, 300, 360, 1750, 6000, 45},
    {"京C22334", "轿车", "特斯拉Model 3", "白色", 8000, 380, 450, 2200, 7600, 55},
    {"京C33445", "轿车", "大众朗逸", "蓝色", 3000, 160, 200, 920, 3200, 30},
    {"京C44556", "轿车", "丰田卡罗拉", "白色", 3000, 170, 210, 980, 3400, 30},
    {"京D55667", "SUV", "本田CR-V", "黑色", 6000, 330, 390, 1900, 6600, 50},
    {"京D66778", "SUV", "大众途观L", "白色", 6000, 340, 400, 1950, 6800, 50},
    {"京D77889", "MPV", "本田奥德赛", "银色", 7000, 400, 470, 2300, 8000, 55},
    {"京E88990", "轿车", "奥迪A4L", "黑色", 10000, 520, 600, 3000, 10400, 80},
    {"京E99001", "轿车", "宝马3系", "白色", 10000, 550, 640, 3200, 11000, 80},
    {"京E10112", "SUV", "吉利星越L", "灰色", 4000, 220, 270, 1280, 4400, 35},
    {"京F21223", "轿车", "长安逸动", "红色", 3000, 150, 190, 860, 3000, 30},
    {"京F32334", "SUV", "哈弗H6", "白色", 4000, 210, 260, 1220, 4200, 35},
    {"京F43445", "MPV", "五菱宏光", "银色", 2000, 120, 150, 700, 2400, 25},
    {"京F54556", "轿车", "红旗H5", "黑色", 6000, 310, 370, 1800, 6200, 45},
};

struct Customer
{
    const char* name;
    const char* sex;
    const char* age;
    const char* idCard;
    const char* phone;
    const char* employer;
    const char* address;
    const char* memberType;
};

const Customer kCustomers[] = {
    {"张伟", "男", "35", "110101198903071234", "13801012345", "北京华信科技有限公司", "北京市朝阳区建国路88号",
     "金卡会员"},
    {"王芳", "女", "29", "110102199506152345", "13901023456", "北京市第一中学", "北京市西城区西直门内大街12号",
     "普通会员"},
    {"李娜", "女", "41", "110105198311203456", "13601034567", "中信银行北京分行", "北京市朝阳区东三环北路5号",
     "钻石会员"},
    {"刘洋", "男", "32", "110106199208254567", "13701045678", "京东集团", "北京市大兴区亦庄经济开发区", "银卡会员"},
    {"陈静", "女", "27", "110108199702105678", "15001056789", "北京协和医院", "北京市东城区帅府园1号", "普通会员"},
    {"杨磊", "男", "45", "110111197904186789", "15101067890", "北京城建集团", "北京市房山区良乡镇", "企业客户"},
    {"赵敏", "女", "38", "120101198607147890", "15201078901", "天津港集团", "天津市和平区南京路66号", "金卡会员"},
    {"黄强", "男", "50", "130102197401018901", "15301089012", "河北钢铁集团", "石家庄市长安区中山路3号", "普通会员"},
    {"周杰", "男", "24", "110107200003229012", "18601090123", "自由职业", "北京市石景山区鲁谷路20号", "普通会员"},
    {"吴婷", "女", "33", "110112199105300123", "18701001234", "北京联合大学", "北京市通州区新华西街8号", "银卡会员"},
    {"徐明", "男", "36", "310101198809121235", "18801012346", "上海汽车集团", "上海市黄浦区南京东路100号", "金卡会员"},
    {"孙丽", "女", "30", "320102199404082346", "18901023457", "南京银行", "南京市玄武区中山路18号", "普通会员"},
    {"马超", "男", "42", "410102198206163457", "13811034568", "郑州宇通客车", "郑州市金水区花园路9号", "企业客户"},
    {"朱琳", "女", "26", "110113199812244568", "13911045679", "北京字节跳动", "北京市海淀区知春路甲48号", "普通会员"},
    {"胡军", "男", "47", "110114197710305679", "13611056780", "首钢集团", "北京市昌平区回龙观东大街", "钻石会员"},
    {"郭敏", "女", "34", "110115199002146780", "13711067891", "北京大兴国际机场", "北京市大兴区黄村镇", "银卡会员"},
    {"何涛", "男", "39", "440103198505187891", "15011078902", "广汽集团", "广州市荔湾区中山八路", "普通会员"},
    {"林芳", "女", "31", "350102199303268902", "15111089013", "福建移动", "福州市鼓楼区五四路", "金卡会员"},
    {"高翔", "男", "28", "110116199607079013", "15211090124", "北京美团", "北京市朝阳区望京东路6号", "普通会员"},
    {"罗敏", "女", "44", "510104198001310124", "15311001235", "四川航空", "成都市锦江区红星路二段", "企业客户"},
    {"郑浩", "男", "37", "110117198712121236", "18611012347", "北京现代汽车", "北京市顺义区林河大街", "银卡会员"},
    {"梁静", "女", "25", "110118199911112347", "18711023458", "中国国际航空", "北京市顺义区天柱路28号", "普通会员"},
    {"宋佳", "女", "36", "110119198802022348", "18811034569", "北京电视台", "北京市朝阳区光华路甲9号", "金卡会员"},
    {"谢飞", "男", "52", "110228197206063459", "18911045670", "中国石化北京分公司", "北京市密云区鼓楼大街", "钻石会员"},
    {"韩雪", "女", "29", "110221199508084560", "13821056781", "北京链家", "北京市昌平区天通苑北一区", "普通会员"},
    {"唐亮", "男", "40", "430102198403035671", "13921067892", "湖南广电", "长沙市开福区金鹰路", "普通会员"},
    {"冯丽", "女", "33", "110101199109096782", "13621078903", "北京王府井百货", "北京市东城区王府井大街255号",
     "银卡会员"},
    {"曹阳", "男", "31", "110102199310107893", "13721089014", "百度在线", "北京市海淀区上地十街10号", "金卡会员"},
    {"邓超", "男", "46", "110105197812128904", "15021090125", "北京汽车集团", "北京市朝阳区东三环南路25号", "企业客户"},
    {"许晴", "女", "38", "110106198601019015", "15121001236", "北京人民艺术剧院", "北京市东城区王府井大街22号",
     "普通会员"},
};

QString customerText(int id, const Customer& c)
{
    return u(c.name) + QLatin1Char(' ') + u(c.idCard) + QStringLiteral(" #") + QString::number(id);
}

double discountOf(const char* memberType)
{
    const QString t = u(memberType);
    if (t == QStringLiteral("银卡会员"))
        return 0.95;
    if (t == QStringLiteral("金卡会员"))
        return 0.9;
    if (t == QStringLiteral("钻石会员"))
        return 0.85;
    if (t == QStringLiteral("企业客户"))
        return 0.8;
    return 1;
}

QString day(const QDate& d)
{
    return formatDateTime(QDateTime(d, QTime(0, 0)));
}

} // namespace

namespace rental {

void fillDemoOffice(clsCurrentDb& db)
{
    WriteTransaction tx(db);
    db.ExeSql(QStringLiteral("insert into \"公司信息\" (\"公司名称\",\"地址\",\"电话\",\"合同条款\") values (?,?,?,?)"),
              {QStringLiteral("顺达汽车租赁有限公司"), QStringLiteral("杭州市西湖区文三路 318 号"),
               QStringLiteral("0571-8821 6650"),
               QStringLiteral("1. 承租人应按约定时间还车, 超时按小时收取超时费用。\n"
                              "2. 租期内的油费、违章罚款及因承租人原因造成的维修费用由承租人承担。\n"
                              "3. 车辆不得转租、转借, 不得用于营运或违法活动。\n"
                              "4. 还车时结清全部费用, 多收的押金当场退还。")});
    // The office's one branch is named as an upgraded office's is: from its details.
    db.ExeSql(QStringLiteral("update \"网点信息\" set \"网点名称\"=?, \"地址\"=?, \"电话\"=? where \"ID\"=(select "
                             "min(\"ID\") from \"网点信息\")"),
              {QStringLiteral("顺达汽车租赁有限公司"), QStringLiteral("杭州市西湖区文三路 318 号"),
               QStringLiteral("0571-8821 6650")});
    const QStringList insurers = {QStringLiteral("中国人保财险"), QStringLiteral("平安产险"),
                                  QStringLiteral("太平洋产险"), QStringLiteral("大地保险")};
    const QStringList insurerPhones = {QStringLiteral("95518"), QStringLiteral("95511"), QStringLiteral("95500"),
                                       QStringLiteral("95590")};
    const QStringList ratings = {QStringLiteral("AAA"), QStringLiteral("AAA"), QStringLiteral("AA"),
                                 QStringLiteral("A")};
    for (int i = 0; i < insurers.size(); ++i) {
        db.ExeSql(
            QStringLiteral("insert into \"保险公司信息\" (\"保险公司\",\"电话\",\"具体地址\",\"联系人\",\"所在地\","
                           "\"信誉等级\") values (?,?,?,?,?,?)"),
            {insurers[i], insurerPhones[i], QStringLiteral("北京市西城区金融大街%1号").arg(i * 7 + 3),
             QStringList{QStringLiteral("李经理"), QStringLiteral("王经理"), QStringLiteral("赵经理"),
                         QStringLiteral("钱经理")}[i],
             QStringLiteral("北京"), ratings[i]});
    }
    const QStringList dealers = {QStringLiteral("北京运通汽车销售"), QStringLiteral("上海永达汽车"),
                                 QStringLiteral("广州广物汽贸")};
    const QStringList dealerPlaces = {QStringLiteral("北京"), QStringLiteral("上海"), QStringLiteral("广州")};
    for (int i = 0; i < dealers.size(); ++i) {
        db.ExeSql(QStringLiteral("insert into \"销售商信息\" (\"联系地址\",\"联系人\",\"联系人电话\",\"销售商\","
                                 "\"销售商所在地\") values (?,?,?,?,?)"),
                  {QStringLiteral("%1市汽车园区%2号").arg(dealerPlaces[i]).arg(i + 1),
                   QStringList{QStringLiteral("孙建国"), QStringLiteral("周海燕"), QStringLiteral("陈志强")}[i],
                   QStringLiteral("1350000%1").arg(1001 + i), dealers[i], dealerPlaces[i]});
    }
    const QStringList memberTypes = {QStringLiteral("普通会员"), QStringLiteral("银卡会员"), QStringLiteral("金卡会员"),
                                     QStringLiteral("钻石会员"), QStringLiteral("企业客户")};
    for (const QString& m : memberTypes) {
        db.ExeSql(QStringLiteral("insert into \"会员类型信息\" (\"会员类型名称\",\"打折率\") values (?,?)"),
                  {m, discountOf(m.toUtf8().constData())});
    }

    // Twenty-four places: one for every vehicle and four free ones. Each vehicle added below
    // takes its own (the database books the place a vehicle names).
    const int vehicleCount = static_cast<int>(std::size(kVehicles));
    for (int i = 0; i < 24; ++i) {
        const QString place = QStringLiteral("%1区%2")
                                  .arg(i < 12 ? QStringLiteral("A") : QStringLiteral("B"))
                                  .arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
        db.ExeSql(QStringLiteral("insert into \"车库信息\" (\"车库面积\",\"车库名称\",\"车牌号\") values (?,?,?)"),
                  {QStringLiteral("15"), place, QString()});
    }

    // Every vehicle is available while its contracts are made; the first six go out on open
    // contracts below (which set them "使用中"), and two go into repair after. Each has its
    // insurance and inspection on record.
    const QDateTime now = currentDateTime();
    for (int i = 0; i < vehicleCount; ++i) {
        const Vehicle& v = kVehicles[i];
        const QString place = QStringLiteral("%1区%2")
                                  .arg(i < 12 ? QStringLiteral("A") : QStringLiteral("B"))
                                  .arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
        const RecordSet added = db.OpenRecordset(
            QStringLiteral(
                "insert into \"车辆信息\" (\"保险\",\"车位\",\"销售商\",\"车牌号码\",\"车辆类型\","
                "\"车辆名称\",\"车辆颜色\",\"汽车状态\",\"押金\",\"日租金\",\"周末租金\",\"周租金\","
                "\"月租金\",\"超时费用\",\"车辆描述\") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?) returning \"ID\""),
            {insurers[i % insurers.size()], place, dealers[i % dealers.size()], u(v.plate), u(v.type), u(v.name),
             u(v.colour), status::vehicleAvailable, v.deposit, v.daily, v.weekend, v.weekly, v.monthly, v.overtime,
             QStringLiteral("%1, %2, 手动挡/自动挡以实车为准。\n车况良好, 定期保养。").arg(u(v.name), u(v.colour))});
        db.ExeSql(QStringLiteral("insert into \"车辆证件\" (\"车辆ID\",\"保险到期\",\"年检到期\") values (?,?,?)"),
                  {added.value(0, 0), day(now.date().addDays(120 + i * 11)), day(now.date().addDays(200 + i * 13))});
    }

    const int customerCount = static_cast<int>(std::size(kCustomers));
    for (int i = 0; i < customerCount; ++i) {
        const Customer& c = kCustomers[i];
        const RecordSet added = db.OpenRecordset(
            QStringLiteral("insert into \"客户信息\" (\"客户名称\",\"性别\",\"年龄\",\"身份证号\",\"电话\","
                           "\"工作单位\",\"地址\",\"邮编\",\"EMAIL\",\"会员类型\") values (?,?,?,?,?,?,?,?,?,?) "
                           "returning \"ID\""),
            {u(c.name), u(c.sex), u(c.age), u(c.idCard), u(c.phone), u(c.employer), u(c.address),
             QStringLiteral("1000%1").arg(10 + i), QStringLiteral("customer%1@example.com").arg(i + 1),
             u(c.memberType)});
        // The licence number is the identity card's, as the licences of the country are.
        db.ExeSql(QStringLiteral("insert into \"客户资质\" (\"客户ID\",\"驾驶证号\",\"驾驶证到期\") values (?,?,?)"),
                  {added.value(0, 0), u(c.idCard), day(now.date().addYears(2 + i % 5).addDays(i * 7))});
    }

    QString clerk = QStringLiteral("admin");
    const RecordSet admins =
        db.OpenRecordset(QStringLiteral("select \"名称\" from \"管理员信息\" order by \"ID\" limit 1"));
    if (admins.RecordCount() > 0)
        clerk = admins.text(0, 0);
    rental::demo::CounterMoment counter(clerk);

    const QDateTime morning(now.date(), QTime(9, 30));
    int serial = 0;
    auto number = [&](const QDateTime& at) {
        return at.toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(at.date().month()) +
               QString::number(++serial % 60);
    };
    using rental::demo::mustSucceed;
    const auto contract = [&](const Vehicle& v, const QString& customer, const QDateTime& from,
                              const QDateTime& planned, const QString& papers, double extraReceived) {
        ContractValues c;
        c.number = number(from);
        c.plate = u(v.plate);
        c.customer = customer;
        c.mode = modes::daily;
        c.start = from;
        c.plannedReturn = planned;
        c.papers = papers;
        c.rent = rental::demo::dailyRent(db, c.plate, customer, from, planned);
        c.received = c.rent + v.deposit + extraReceived;
        return c;
    };
    // Returned contracts over the last months, one car each, so none overlaps another of its car.
    for (int k = 0; k < 16; ++k) {
        const int vi = (k * 7) % vehicleCount;
        const int ci = (k * 11 + 3) % customerCount;
        const Vehicle& v = kVehicles[vi];
        const QDateTime from = morning.addDays(-150 + k * 9);
        const QDateTime planned = from.addDays(2 + k % 4);
        const QDateTime back = planned.addSecs(k % 3 == 0 ? 3 * 3600 : 0);
        const ContractValues c =
            contract(v, customerText(ci + 1, kCustomers[ci]), from, planned, status::papersComplete, 0);
        counter.at(from);
        mustSucceed(rentOut(db, c));
        const std::optional<qint64> id = contractKeyOfNumber(db, c.number);
        counter.at(back.addSecs(10 * 60));
        rental::demo::settle(db, *id, c, back, k % 2 ? 150 : 0, k % 5 == 0 ? 200 : 0, k % 3 == 0 ? 3 : 0,
                             k % 5 == 0 ? QStringLiteral("违章停车罚款已代缴") : QString());
    }
    // Open contracts for the six vehicles that are out.
    for (int i = 0; i < 6; ++i) {
        const Vehicle& v = kVehicles[i];
        const int ci = (i * 5 + 1) % customerCount;
        const QDateTime from = morning.addDays(-(i + 1));
        const QDateTime planned = from.addDays(i % 2 ? 7 : 3);
        const ContractValues c =
            contract(v, customerText(ci + 1, kCustomers[ci]), from, planned,
                     i == 4 ? status::papersIncomplete : status::papersComplete, i == 2 ? 1000 : 0);
        counter.at(from);
        mustSucceed(rentOut(db, c));
    }

    // What the counter meets today: two cars in the workshop, a customer the office no longer
    // rents to, a licence and a car's inspection that end within the month.
    for (int i = 6; i < 8; ++i)
        db.ExeSql(QStringLiteral("update \"车辆信息\" set \"汽车状态\"=? where \"车牌号码\"=?"),
                  {status::vehicleRepair, u(kVehicles[i].plate)});
    const auto customerId = [&](int index) {
        return db
            .OpenRecordset(QStringLiteral("select \"ID\" from \"客户信息\" where \"身份证号\"=?"),
                           {u(kCustomers[index].idCard)})
            .value(0, 0);
    };
    db.ExeSql(
        QStringLiteral("update \"客户资质\" set \"禁止租车\"='是', \"禁止原因\"=?, \"禁止时间\"=?, \"禁止人\"=? "
                       "where \"客户ID\"=?"),
        {QStringLiteral("多次超时还车, 拒付超时费用"), formatDateTime(morning.addDays(-3)), clerk, customerId(28)});
    db.ExeSql(QStringLiteral("update \"客户资质\" set \"驾驶证到期\"=? where \"客户ID\"=?"),
              {day(now.date().addDays(20)), customerId(19)});
    db.ExeSql(QStringLiteral("update \"车辆证件\" set \"年检到期\"=? where \"车辆ID\"=(select \"ID\" from \"车辆信息\" "
                             "where \"车牌号码\"=?)"),
              {day(now.date().addDays(12)), u(kVehicles[15].plate)});
    tx.commit();
}

} // namespace rental
