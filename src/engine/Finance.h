#pragma once

// Time value of money at a constant rate per period.
//
// A loan or a savings plan with a constant periodic rate r (a fraction: 0.01 is 1 % per period),
// n periods and a payment at the end of every period obeys one relation between its signed
// amounts, money received counting positive and money paid out negative:
//
//     pv * C + pmt * A + fv = 0,   C = (1 + r)^n,   A = ((1 + r)^n - 1) / r   (r = 0: C = 1, A = n)
//
// pv is the amount at the start, pmt the payment of each period and fv the balance left after the
// last payment. A loan of 10,000 repaid by 36 monthly instalments of 322.67 at 10 % a year
// compounded monthly is pv = 10000, pmt = -322.67, r = 0.1 / 12, n = 36, and fv is minus the
// balance still owed at the end. Each function below solves the relation for one of its terms.
//
// A rate at or below -100 % per period has no meaning (nothing is left of an amount after one
// period), so every function refuses it, even where the closed form would give a number. When no
// finite result exists, a function raises EFinanceError whose text is its own name
// ("PresentValue", ...). No function returns an infinity or a NaN.

/// The amount at the start (pv) that n periods of the payment pmt at the rate r per period pay
/// off down to the final balance fv: pv = -(pmt * A + fv) / C. n = 0 gives -fv.
[[nodiscard]] long double PresentValue(long double r, long double n, long double pmt,
                                       long double fv);

/// The balance after n periods (fv) of the amount pv at the rate r per period with the payment
/// pmt at the end of each period: fv = -(pv * C + pmt * A).
[[nodiscard]] long double FutureValue(long double r, long double n, long double pmt,
                                      long double pv);

/// The payment of each period (pmt) that takes the amount pv to the final balance fv in n periods
/// at the rate r per period: pmt = -(pv * C + fv) / A. With n = 0 there is no period to pay in:
/// EMathError "Floating point division by zero", or "Invalid floating point operation" when
/// pv + fv is 0 as well.
[[nodiscard]] long double Payment(long double r, long double n, long double pv, long double fv);

/// The number of periods (n, fractional) after which the amount pv, with the payment pmt at the
/// end of each period at the rate r per period, reaches the balance fv. The result may be 0 or
/// negative when that is where the relation holds; no such n (payments that never catch up with
/// the interest, or that every n satisfies) is the error "NumberOfPeriods".
[[nodiscard]] long double NumberOfPeriods(long double r, long double pmt, long double pv,
                                          long double fv);

/// The rate per period (r, a fraction above -1) at which n periods of the payment pmt take the
/// amount pv to the balance fv. Every rate from the last one above -1 that long double holds
/// (-1 + 2^-64) up to 2^16000 is searched, not only those near a guess. Where several rates
/// satisfy the relation, the one nearest to 0 is returned (of two equally near, the positive
/// one); where none does, or n <= 0, the error is "InterestRate".
[[nodiscard]] long double InterestRate(long double n, long double pmt, long double pv,
                                       long double fv);
