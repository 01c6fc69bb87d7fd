# What the operator types during the run. Every non-ASCII character here is put on a key of its
# own before the program starts (make_keymap.py), so keep the typed texts in this file.

# Insurer (insurance company editor, fields in tab order).
INS_NAME='平安保险测试分公司'
INS_PHONE='010-66668888'
INS_ADDRESS='北京市朝阳区建国路88号'
INS_CONTACT='王保全'
INS_CITY='北京'
INS_RATING='AAA级'

# Dealer.
DEA_ADDRESS='上海市浦东新区世纪大道100号'
DEA_CONTACT='李经销'
DEA_PHONE='021-55556666'
DEA_NAME='申城汽车销售公司'
DEA_CITY='上海'

# Garage place.
GAR_AREA='15平方米'
GAR_NAME='东区E2E-01号'

# Member type with its discount (a multiplying factor).
MEM_NAME='春季特惠会员'
MEM_RATE='0.8'

# Customer.
CUS_NAME='张三丰'
CUS_SEX='男'
CUS_AGE='35'
CUS_IDCARD='110101198801011234'
CUS_PHONE='13800138000'
CUS_WORK='武当科技有限公司'
CUS_ADDRESS='湖北省十堰市武当山路1号'
CUS_POSTCODE='442000'
CUS_EMAIL='zhangsf@example.com'
# The identity card number as corrected while the customer's contract is open (one digit).
CUS_IDCARD_FIXED='110101198801011235'

# Vehicle; first an insurer typed that the insurer list does not have.
VEH_BAD_INSURER='太平洋保险'
VEH_PLATE='京A·E2E01'
VEH_TYPE='轿车'
VEH_NAME='大众帕萨特'
VEH_COLOUR='黑色'
VEH_STATUS='正常'
VEH_DEPOSIT='3000'
VEH_DAILY='300'
VEH_WEEKEND='400'
VEH_WEEKLY='1800'
VEH_MONTHLY='6000'
VEH_OVERTIME='50'
VEH_NOTE='自动挡 五座 导航'

# Rental: a weekend, Friday evening to Monday morning, by the day; the papers are complete; the
# deposit received is far below rent + vehicle deposit.
RENT_MODE='日租'
RENT_PAPERS='是'
RENT_RECEIVED='1000'

# Return: later on the Monday, with fuel, a fine, two hours over and a note.
RET_FUEL='150'
RET_FINE='200'
RET_OVERTIME_HOURS='2'
RET_NOTE='油箱未加满,违章停车一次'

# Other words the run types: a column name for the list filter.
FILTER_COLUMN='合同编号'
CUSTOMER_FILTER_COLUMN='客户名称'
